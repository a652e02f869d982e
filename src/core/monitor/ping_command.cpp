// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/monitor/ping_command.h"

#include <QByteArray>
#include <QList>

#include "core/common/system_name.h"

namespace orvalis {

namespace {

// A round-trip time as ping prints it: "=12ms", "<1ms", "= 3 ms".
bool has_time_in_ms(QByteArrayView line)
{
    // Tries each "=" or "<" in turn and reads no words, so translated output works too. In
    // "bytes=32 time<1ms TTL=57" the 32 is followed by "time" and fails; "<1ms" then matches.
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
    // A digit must follow, so the bare letters in some other text do not count.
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
        // Without "[" there is nothing to close. The test below also turns down an empty "[]".
        const qsizetype close = open < 0 ? -1 : line.indexOf(']', open);
        if (close > open + 1)
            return line.sliced(open + 1, close - open - 1).toByteArray();
        // Only the first line that is not blank counts; brackets further down are not the target.
        break;
    }
    return address.toLatin1();
}

QList<QByteArrayView> split_lines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        // The lines are views into `text`, which must outlive them. "a\r\nb" gives "a" and "b"; a
        // final "\n" adds no empty line.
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

bool ping_verdict_reads_output(const QString &os_name) { return is_windows(os_name); }

bool ping_verdict(const QString &os_name, int exit_code, QByteArrayView output,
                  const QString &address)
{
    // A failing exit code settles it on every system. Success is enough except on Windows, where
    // ping may also exit with 0 when a router answers that the host is unreachable.
    if (exit_code != 0)
        return false;
    if (!ping_verdict_reads_output(os_name))
        return true;
    const QList<QByteArrayView> lines = split_lines(
        output.first(qMin(output.size(), ping_output_limit)));
    const QByteArray target = target_address(lines, address);
    // IPv6 replies carry no TTL; they name the target instead.
    const bool ipv6 = target.contains(':');
    // The space and colon keep a short address from matching the end of a longer one: " ::1:" is
    // found in "Reply from ::1: time<1ms" but not in "from fe80::1:".
    const QByteArray named = " " + target + ":";
    for (QByteArrayView line : lines) {
        if (!has_time_in_ms(line))
            continue;
        // One reply line is enough. It needs the time and the second sign together, so a summary
        // line giving just times does not pass.
        if (ipv6 ? line.indexOf(named) >= 0 : has_ttl(line))
            return true;
    }
    return false;
}

bool address_reaches_ping(const QString &os_name, const QString &address)
{
    // Windows ping takes words starting with "-" or "/" as options. Elsewhere ping_argv puts "--"
    // before the address, so nothing is turned down.
    return !(is_windows(os_name)
             && (address.startsWith(QLatin1Char('-')) || address.startsWith(QLatin1Char('/'))));
}

QString ping_program(const QString &os_name, const QString &system_dir)
{
    if (!is_windows(os_name))
        return QStringLiteral("ping");
    // Without the system directory there is no full path to give; the empty result makes ping_argv
    // return an empty list.
    if (system_dir.isEmpty())
        return {};
    // A directory such as "C:\" already ends in a separator and gets no second one.
    const bool ends_in_separator = system_dir.endsWith(QLatin1Char('\\'))
                                   || system_dir.endsWith(QLatin1Char('/'));
    return system_dir + (ends_in_separator ? QString() : QStringLiteral("\\"))
           + QStringLiteral("ping.exe");
}

QStringList ping_argv(const QString &os_name, const QString &address, const QString &system_dir)
{
    const QString program = ping_program(os_name, system_dir);
    // An empty list means there is no command to run, so callers must check for it before taking
    // the first entry as the program.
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
    const bool wait_in_ms = is_macos(os_name)
                            || os_name.compare(QLatin1String("freebsd"), Qt::CaseInsensitive) == 0;
    // One echo request and a wait of one second, as on Windows. After "--" an address starting
    // with "-" is not read as an option.
    return {program,
            QStringLiteral("-c"),
            QStringLiteral("1"),
            QStringLiteral("-W"),
            wait_in_ms ? QStringLiteral("1000") : QStringLiteral("1"),
            QStringLiteral("--"),
            address};
}

} // namespace orvalis
