// SPDX-License-Identifier: GPL-3.0-or-later

// UI responsiveness: the longest gap in the UI event loop while a 20-address
// run (127.0.0.1 .. 127.0.0.20, real ping) goes on with a 1 M-line log in
// the activity tab, against the same program idling with the same log.
//
// A 1 ms precise timer on the UI thread is the watchdog: the time between
// two of its ticks is how long the loop was busy elsewhere. The UI thread's
// own CPU time within each gap is measured too: on a shared machine a gap
// can also be time the thread spent waiting for a core.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "../tests/support/setup_parts.h"
#include "bench_util.h"
#include "gui/activity_page.h"
#include "gui/main_window.h"

using namespace orvalis;
using namespace orvalis::bench;

namespace {

const int LOG_LINES = 1'000'000;
const int ADDRESSES = 20;

// Boxes answer at once and say what they were asked, so nothing waits on a
// modal window.
class NoDialogs : public Dialogs {
public:
    void error_box(const QString &title, const QString &text) override
    {
        print("unexpected box \"%s\": %s\n", qPrintable(title), qPrintable(text));
    }
    bool yes_no_box(const QString &, const QString &) override { return false; }
    QString save_file_dialog(const QString &, const QString &, const QString &,
                             const QList<FileFilter> &) override
    {
        return {};
    }
};

// Time this thread has spent runnable but not running, in nanoseconds.
qint64 run_queue_wait_ns()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(1).toLongLong() : 0;
}

struct Gaps {
    double max_ms = 0;
    double max_cpu_ms = 0; // the UI thread's own CPU time, most in one gap
    qint64 ticks = 0;
    qint64 over_5ms = 0;
    qint64 over_20ms = 0;
};

// Runs the event loop until `done` is true (checked on every tick) or
// `limit_ms` passes, and measures the gaps between watchdog ticks.
Gaps watch(const std::function<bool()> &done, qint64 limit_ms)
{
    Gaps g;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 last_cpu = thread_cpu_ns();
    // ORVALIS_BENCH_TRACE=1 lists the gaps over 20 ms with the time the UI
    // thread spent runnable but waiting for a core.
    const bool trace = qEnvironmentVariableIsSet("ORVALIS_BENCH_TRACE");
    qint64 last_waited = trace ? run_queue_wait_ns() : 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = thread_cpu_ns();
        const double gap = double(now - last) / 1e6;
        const double gap_cpu = double(cpu - last_cpu) / 1e6;
        last = now;
        last_cpu = cpu;
        g.max_ms = std::max(g.max_ms, gap);
        g.max_cpu_ms = std::max(g.max_cpu_ms, gap_cpu);
        g.over_5ms += gap > 5;
        g.over_20ms += gap > 20;
        const qint64 waited = trace ? run_queue_wait_ns() : 0;
        if (gap > 20 && trace)
            print("  gap %.1f ms (UI thread CPU %.1f ms, waiting for a core %.1f ms) at %.3f s\n",
                  gap, gap_cpu, double(waited - last_waited) / 1e6, double(now) / 1e9);
        last_waited = waited;
        ++g.ticks;
        if (done() || clock.elapsed() > limit_ms)
            loop.quit();
    });
    tick.start();
    loop.exec();
    return g;
}

// Lets the event loop finish what is pending (first paints and the like).
void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

QByteArray load_average()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ')
                                       : QByteArray("?");
}

void fill_log(MainWindow &app)
{
    for (int i = 0; i < LOG_LINES; ++i)
        app.activity().append(QStringLiteral("[192.168.1.%1] Ping OK").arg(10 + i % 20),
                              i % 9 ? LogTag::ok : LogTag::error);
}

// Real ping when it answers for loopback here; otherwise a fake that always
// succeeds, first on PATH.
QString choose_ping(const QTemporaryDir &dir)
{
    QProcess p;
    p.start(QStringLiteral("ping"),
            {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1"),
             QStringLiteral("127.0.0.1")});
    if (p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QStringLiteral("real ping");
    const QString fake = dir.filePath(QStringLiteral("ping"));
    QFile f(fake);
    if (f.open(QIODevice::WriteOnly)) {
        f.write("#!/bin/sh\nsleep 0.001\nexit 0\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", dir.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    return QStringLiteral("fake ping (real ping does not answer here)");
}

} // namespace

int main(int argc, char *argv[])
{
    default_to_offscreen();
    QApplication qapp(argc, argv);
    // Run length in minutes: the first argument, 0.5 by default.
    const QString minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("0.5");
    QTemporaryDir dir;
    const QString ping = choose_ping(dir);

    AppSeams seams;
    seams.dialogs = std::make_shared<NoDialogs>();
    seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
    MainWindow window(seams);
    MainWindow &app = window;
    window.show();

    print("UI responsiveness, platform %s, %s, %d addresses for %s min, %d-line log\n",
          qPrintable(platform_name()), qPrintable(ping), ADDRESSES, qPrintable(minutes), LOG_LINES);

    print("load average of the machine before: %s\n", load_average().constData());

    // Baseline: the same window idling with the same log, for 5 s.
    fill_log(app);
    settle();
    const Gaps idle = watch([] { return false; }, 5000);

    setup_parts(app).count->setValue(ADDRESSES);
    refresh_fields(app.setup_page());
    for (int i = 0; i < ADDRESSES; ++i)
        setup_parts(app).address_entries()[i]->setText(QStringLiteral("127.0.0.%1").arg(i + 1));
    setup_parts(app).report_name->setText(dir.filePath(QStringLiteral("report.txt")));
    setup_parts(app).duration->setText(minutes);
    app.start_run();
    if (!run_going(app)) {
        print("the run did not start\n");
        return 1;
    }
    settle();
    // The run's start empties the log: bring it back to size (not timed; the
    // workers' results queue up meanwhile and are shown right after).
    fill_log(app);
    const auto finished = [&] { return !run_going(app) && setup_parts(app).start->isEnabled(); };
    const Gaps run = watch(finished, 600'000);
    const bool ended = finished();
    const qint64 lines = app.activity().log().line_count() - LOG_LINES;

    print("load average of the machine after: %s\n", load_average().constData());
    print("\n%-16s %12s %18s %8s %8s %8s\n", "", "longest gap", "most UI CPU in one", "ticks",
          "> 5 ms", "> 20 ms");
    for (auto [name, g] : {std::pair{"idle, same log", idle}, {"during the run", run}})
        print("%-16s %9.1f ms %15.1f ms %8lld %8lld %8lld\n", name, g.max_ms, g.max_cpu_ms,
              (long long)g.ticks, (long long)g.over_5ms, (long long)g.over_20ms);
    print("run / idle longest gap: %.2f\n", run.max_ms / idle.max_ms);
    print("log lines written by the run: %lld; run %s\n", (long long)lines,
          ended ? "ended and finalized" : "did NOT end");
    print("\n");
    goal_at_most("longest UI gap during the run", run.max_ms, 20, "ms", 1);
    goal_at_most("UI thread's own CPU in one gap", run.max_cpu_ms, 20, "ms", 1);
    std::fflush(nullptr);
    std::_Exit(ended ? 0 : 1); // as main does: no unwinding past worker threads
}
