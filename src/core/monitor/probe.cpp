#include "core/monitor/probe.h"

#include <QProcess>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orvalis {

namespace {

constexpr int probe_timeout_ms = 3000;

bool is_windows(const QString &os_name)
{
    return os_name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

// The folder of the system's own programs; empty where there is none.
QString system_directory()
{
#ifdef Q_OS_WIN
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return QString::fromWCharArray(buf, int(n));
#else
    return {};
#endif
}

} // namespace

QString probe_system_name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Windows");
#else
    return QSysInfo::kernelType(); // "linux", "darwin", ...
#endif
}

bool address_reaches_ping(const QString &os_name, const QString &address)
{
    return !(is_windows(os_name)
             && (address.startsWith(QLatin1Char('-')) || address.startsWith(QLatin1Char('/'))));
}

QString ping_program(const QString &os_name, const QString &system_dir)
{
    if (!is_windows(os_name))
        return QStringLiteral("ping");
    if (system_dir.isEmpty())
        return {};
    const bool ends_in_separator = system_dir.endsWith(QLatin1Char('\\'))
                                   || system_dir.endsWith(QLatin1Char('/'));
    return system_dir + (ends_in_separator ? QString() : QStringLiteral("\\"))
           + QStringLiteral("ping.exe");
}

QStringList ping_argv(const QString &os_name, const QString &address, const QString &system_dir)
{
    const QString program = ping_program(os_name, system_dir);
    if (program.isEmpty() || !address_reaches_ping(os_name, address))
        return {};
    if (is_windows(os_name)) // -w: the reply wait in milliseconds
        return {program,
                QStringLiteral("-n"),
                QStringLiteral("1"),
                QStringLiteral("-w"),
                QStringLiteral("1000"),
                address};
    // -W is the reply wait: seconds on Linux, milliseconds on macOS and FreeBSD.
    const bool wait_in_ms = os_name.compare(QLatin1String("darwin"), Qt::CaseInsensitive) == 0
                            || os_name.compare(QLatin1String("freebsd"), Qt::CaseInsensitive) == 0;
    return {program,
            QStringLiteral("-c"),
            QStringLiteral("1"),
            QStringLiteral("-W"),
            wait_in_ms ? QStringLiteral("1000") : QStringLiteral("1"),
            QStringLiteral("--"),
            address};
}

bool ping_host(const QString &address)
{
    try {
        const QStringList argv = ping_argv(probe_system_name(), address, system_directory());
        if (argv.isEmpty())
            return false;

        QProcess proc;
        // Output goes straight to the null device: no pipe that could fill.
        proc.setStandardInputFile(QProcess::nullDevice());
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
        proc.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
#endif
        proc.start(argv.first(), argv.mid(1));
        if (!proc.waitForFinished(probe_timeout_ms)) {
            if (proc.state() != QProcess::NotRunning) {
                proc.kill();
                proc.waitForFinished(-1);
            }
            return false;
        }
        return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
    } catch (...) {
        return false;
    }
}

} // namespace orvalis
