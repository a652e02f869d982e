// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/monitor/probe.h"

#include <QList>
#include <QProcess>
#include <QSysInfo>

#include <atomic>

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

#ifdef Q_OS_WIN
std::atomic<void (*)(unsigned long)> creation_observer{nullptr};
QString system_dir_override; // set by tests while no probe runs
#endif

// The folder of the system's own programs; empty where there is none.
QString system_directory()
{
#ifdef Q_OS_WIN
    if (!system_dir_override.isEmpty())
        return system_dir_override;
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return QString::fromWCharArray(buf, int(n));
#else
    return {};
#endif
}

// A round-trip time as ping prints it: "=12ms", "<1ms", "= 3 ms".
bool has_time_in_ms(QByteArrayView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != '=' && line[i] != '<')
            continue;
        qsizetype j = i + 1;
        while (j < line.size() && line[j] == ' ')
            ++j;
        const qsizetype digits = j;
        while (j < line.size() && line[j] >= '0' && line[j] <= '9')
            ++j;
        if (j == digits)
            continue;
        while (j < line.size() && line[j] == ' ')
            ++j;
        if (line.sliced(j).startsWith("ms"))
            return true;
    }
    return false;
}

bool has_ttl(QByteArrayView line)
{
    const qsizetype at = line.indexOf(QByteArrayView("TTL="));
    return at >= 0 && at + 4 < line.size() && line[at + 4] >= '0' && line[at + 4] <= '9';
}

// The address ping sends to: the one in brackets on its first line when it
// had a name to look up ("Pinging host [::1] with 32 bytes of data:"),
// otherwise the address as typed.
QByteArray target_address(const QList<QByteArrayView> &lines, const QString &address)
{
    for (QByteArrayView line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype open = line.indexOf('[');
        const qsizetype close = open < 0 ? -1 : line.indexOf(']', open);
        if (close > open + 1)
            return line.sliced(open + 1, close - open - 1).toByteArray();
        break;
    }
    return address.toLatin1();
}

QList<QByteArrayView> split_lines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        from = end + 1;
    }
    return lines;
}

} // namespace

#ifdef Q_OS_WIN
void set_probe_creation_observer(void (*observer)(unsigned long flags))
{
    creation_observer = observer;
}

void set_probe_system_dir(const QString &dir) { system_dir_override = dir; }
#endif

bool ping_verdict_reads_output(const QString &os_name) { return is_windows(os_name); }

bool ping_verdict(const QString &os_name, int exit_code, QByteArrayView output,
                  const QString &address)
{
    if (exit_code != 0)
        return false;
    if (!ping_verdict_reads_output(os_name))
        return true;
    const QList<QByteArrayView> lines = split_lines(
        output.first(qMin(output.size(), ping_output_limit)));
    const QByteArray target = target_address(lines, address);
    // IPv6 replies carry no TTL; they name the target instead.
    const bool ipv6 = target.contains(':');
    const QByteArray named = " " + target + ":";
    for (QByteArrayView line : lines) {
        if (!has_time_in_ms(line))
            continue;
        if (ipv6 ? line.indexOf(named) >= 0 : has_ttl(line))
            return true;
    }
    return false;
}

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
        const QString os_name = probe_system_name();
        const QStringList argv = ping_argv(os_name, address, system_directory());
        if (argv.isEmpty())
            return false;
        const bool read_output = ping_verdict_reads_output(os_name);
        QProcess proc;
        proc.setStandardInputFile(QProcess::nullDevice());
        if (read_output) {
            // Read while the child runs (waitForFinished drains the pipe),
            // so it never blocks on a full one.
            proc.setProcessChannelMode(QProcess::MergedChannels);
        } else {
            // Output goes straight to the null device: no pipe that could fill.
            proc.setStandardOutputFile(QProcess::nullDevice());
            proc.setStandardErrorFile(QProcess::nullDevice());
        }
#ifdef Q_OS_WIN
        // No console window flashing up once a second per address.
        proc.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
            args->flags |= CREATE_NO_WINDOW;
            if (auto *observer = creation_observer.load())
                observer(args->flags);
        });
#endif
        proc.start(argv.first(), argv.mid(1));
        if (!proc.waitForFinished(probe_timeout_ms)) {
            if (proc.state() != QProcess::NotRunning) {
                proc.kill();
                proc.waitForFinished(-1);
            }
            return false;
        }
        if (proc.exitStatus() != QProcess::NormalExit)
            return false;
        const QByteArray output = read_output ? proc.read(ping_output_limit) : QByteArray();
        return ping_verdict(os_name, proc.exitCode(), output, address);
    } catch (...) {
        return false;
    }
}

} // namespace orvalis
