// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small helpers shared by the benchmarks: memory readings, the platform the
// GUI benchmarks run on, the child processes they measure, and the goal
// lines bench/run-all gathers into its summary.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis::bench {

// Bytes the C heap holds for the program (arena and mmapped blocks).
inline qint64 heap_bytes()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// Resident set size of this process, in bytes.
inline qint64 rss_bytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

inline qint64 clock_ns(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
// CPU time of the whole process (all its threads), of the calling thread,
// and the monotonic clock, in nanoseconds.
inline qint64 cpu_ns() { return clock_ns(CLOCK_PROCESS_CPUTIME_ID); }
inline qint64 thread_cpu_ns() { return clock_ns(CLOCK_THREAD_CPUTIME_ID); }
inline qint64 monotonic_ns() { return clock_ns(CLOCK_MONOTONIC); }

// GUI benchmarks run offscreen unless a platform was chosen explicitly.
inline void default_to_offscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline QString platform_name() { return QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")); }

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `program` with `args` and returns its standard output, or an empty
// array (with a note on stderr) when it fails. The child's own messages on
// stderr are dropped unless `show_stderr`.
inline QByteArray run_child(const QString &program, const QStringList &args, int timeout_ms,
                            bool show_stderr = false)
{
    QProcess p;
    if (show_stderr)
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(timeout_ms) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(' ')),
                     qPrintable(p.errorString()));
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return p.readAllStandardOutput();
}

inline void print(const char *fmt, auto... args)
{
    std::printf(fmt, args...);
    std::fflush(stdout);
}

// Goals. Each figure a goal applies to is printed once more as
//   GOAL <benchmark> | <figure> | <value> | <goal> | goal met
// ("goal NOT met" when missed; "no goal" in the last two columns for a
// figure shown without one). The value is judged as printed, rounded to
// `decimals`; numbers are written with std::to_chars, whatever the locale.
inline std::string number(double v, int decimals = -1)
{
    char buf[64];
    const auto r = decimals < 0 ? std::to_chars(buf, buf + sizeof buf, v)
                                : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                                                decimals);
    return std::string(buf, r.ptr);
}

namespace detail {
inline std::string with_unit(std::string n, std::string_view unit)
{
    if (!unit.empty())
        n.append(unit == "%" ? "" : " ").append(unit);
    return n;
}

inline void goal_line(std::string_view figure, const std::string &value, const std::string &goal,
                      std::string_view verdict)
{
    std::string line = "GOAL ";
    line.append(program_invocation_short_name)
        .append(" | ")
        .append(figure)
        .append(" | ")
        .append(value);
    line.append(" | ").append(goal).append(" | ").append(verdict).append("\n");
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

inline bool judged(std::string_view figure, double value, std::string_view op, double limit,
                   std::string_view unit, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double shown = std::round(value * scale) / scale;
    const bool met = op == "<=" ? shown <= limit : shown >= limit;
    goal_line(figure, with_unit(number(value, decimals), unit),
              std::string(op) + " " + with_unit(number(limit), unit),
              met ? "goal met" : "goal NOT met");
    return met;
}
} // namespace detail

// The figure must not exceed `limit`; returns whether it met the goal.
inline bool goal_at_most(std::string_view figure, double value, double limit,
                         std::string_view unit = {}, int decimals = 2)
{
    return detail::judged(figure, value, "<=", limit, unit, decimals);
}

// The figure must reach at least `limit`.
inline bool goal_at_least(std::string_view figure, double value, double limit,
                          std::string_view unit = {}, int decimals = 2)
{
    return detail::judged(figure, value, ">=", limit, unit, decimals);
}

// A figure worth seeing in the summary that has no goal.
inline void no_goal(std::string_view figure, double value, std::string_view unit = {},
                    int decimals = 2)
{
    detail::goal_line(figure, detail::with_unit(number(value, decimals), unit), "-", "no goal");
}

} // namespace orvalis::bench
