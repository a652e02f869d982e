#pragma once
// Small helpers shared by the benchmarks: memory readings, the platform the
// GUI benchmarks run on, and the child processes they measure.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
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

} // namespace orvalis::bench
