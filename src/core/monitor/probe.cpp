#include "core/monitor/probe.h"

#include <QProcess>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orvalis {

namespace {

constexpr int probe_timeout_ms = 3000;

QString system_name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Windows");
#else
    return QSysInfo::kernelType(); // "linux", "darwin", ...
#endif
}

} // namespace

QStringList ping_argv(const QString &os_name, const QString &address)
{
    if (os_name.toLower() == QLatin1String("windows")) {
        // Windows' ping has no end-of-options marker: a target that looks
        // like an option never reaches it.
        if (address.startsWith(QLatin1Char('-')) || address.startsWith(QLatin1Char('/')))
            return {};
        return {QStringLiteral("ping"), QStringLiteral("-n"),   QStringLiteral("1"),
                QStringLiteral("-w"),   QStringLiteral("1000"), address};
    }
    return {QStringLiteral("ping"),
            QStringLiteral("-c"),
            QStringLiteral("1"),
            QStringLiteral("-W"),
            QStringLiteral("1"),
            QStringLiteral("--"),
            address};
}

bool ping_host(const QString &address)
{
    try {
        const QStringList argv = ping_argv(system_name(), address);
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
