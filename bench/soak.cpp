// SPDX-License-Identifier: GPL-3.0-or-later

// A simulated week (or any number of days) through the real window: the
// whole MainWindow, offscreen, watching 20 loopback addresses for
// `--days` simulated days (SOAK_DAYS, 7 by default) with a scripted probe
// and simulated clocks (soak_sim.h), as fast as the UI thread shows the
// results. At the end the report file and the HTML summary the e-mail
// would carry must say exactly what the script implies, and the activity
// log must hold every probe's line; any difference makes the exit status 1.
//
// Along the way it prints the resident memory of the whole program (VmRSS)
// at the idle window before the run and at every simulated day (every hour
// for runs under two days), with the activity log store's own heap, and
// judges two goals:
//   - the resident memory at the end at most 150 MB above the idle window;
//   - growth that stays flat: the resident memory added per probe in the
//     last day at most 1.3 times that in the second day. The first day is
//     left out (fonts, caches and allocator arenas warm up there). A ratio
//     of growth rates says nothing about a constant cost per probe (that is
//     the first goal's business, and mostly the log store's), but catches
//     anything that grows faster the longer the run is; the growth outside
//     the log store's own heap is printed beside it, so that a cost per
//     probe elsewhere shows too. The store grows its buffers ahead of need
//     (memory_bytes() counts that slack, which is not resident until
//     written), so that figure can dip below zero by up to an eighth of the
//     store's size.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "../tests/support/activity_parts.h"
#include "../tests/support/setup_parts.h"
#include "bench_util.h"
#include "core/report/html_summary.h"
#include "gui/main_window.h"
#include "gui/widgets/compact_log_view.h"
#include "soak_check.h"
#include "soak_sim.h"

using namespace orvalis;
using namespace orvalis::bench;
using namespace orvalis::soak;

namespace {

constexpr int ADDRESSES = 20;
constexpr double MB = 1024.0 * 1024.0;
// Real time without a single simulated minute shown, end of run included.
constexpr int STALL_LIMIT_MS = 120'000;

// Boxes answer at once; every box is a failure of the soak.
class NoDialogs : public Dialogs {
public:
    void error_box(const QString &title, const QString &text) override
    {
        boxes << title + QStringLiteral(": ") + text;
    }
    bool yes_no_box(const QString &title, const QString &text) override
    {
        boxes << title + QStringLiteral(": ") + text;
        return false;
    }
    QString save_file_dialog(const QString &, const QString &, const QString &,
                             const QList<FileFilter> &) override
    {
        return {};
    }
    QStringList boxes;
};

struct Sample {
    QString label;
    qint64 probes; // shown by the UI thread
    qint64 rss;
    qint64 store; // the log store's memory_bytes()
};

// The number of days: --days X, else SOAK_DAYS, else 7.
std::optional<double> days_wanted(int argc, char **argv)
{
    QString text = QString::fromLocal8Bit(qgetenv("SOAK_DAYS"));
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) != QLatin1String("--days") || i + 1 == argc)
            return std::nullopt; // nothing else is understood
        text = QString::fromLocal8Bit(argv[++i]);
    }
    if (text.trimmed().isEmpty())
        return 7.0;
    bool ok = false;
    const double days = text.toDouble(&ok); // C locale: "0.25", never "0,25"
    if (!ok || !std::isfinite(days) || days <= 0)
        return std::nullopt;
    return days;
}

void run_events_for(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

QByteArray load_average()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ')
                                       : QByteArray("?");
}

// Counts the activity log's lines by tag and compares them with what the
// run must have written: one line per probe, one per outage begun and one
// per outage ended by an answer.
QStringList check_log(const ActivityLog &log, const Expected &want)
{
    qint64 ok = 0, error = 0;
    const int n = log.line_count();
    for (int i = 0; i < n; ++i) {
        const std::optional<LogTag> tag = log.line_tag(i);
        ok += tag == LogTag::ok;
        error += tag == LogTag::error;
    }
    QStringList out;
    const qint64 want_ok = want.probes - want.failed + want.closed_outages;
    const qint64 want_error = want.failed + want.outages;
    if (ok != want_ok)
        out << QStringLiteral("activity log: %1 green lines where %2 were expected (probes "
                              "answered and outages ended)")
                   .arg(ok)
                   .arg(want_ok);
    if (error != want_error)
        out << QStringLiteral("activity log: %1 red lines where %2 were expected (probes failed "
                              "and outages begun)")
                   .arg(error)
                   .arg(want_error);
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<double> days = days_wanted(argc, argv);
    if (!days) {
        std::fprintf(stderr, "usage: orvalis_soak [--days N]: the number of days (--days or "
                             "SOAK_DAYS, 7 by default) must be a positive number such as 7 "
                             "or 0.25\n");
        return 2;
    }
    const qint64 minutes = std::llround(*days * 1440.0);
    const qint64 duration_s = minutes * 60;
    if (duration_s < Script::MIN_DURATION_S) {
        std::fprintf(stderr, "orvalis_soak: the run must last at least 0.25 days (6 hours)\n");
        return 2;
    }
    // Local time without daylight-saving changes, so every simulated day has
    // 24 hours and the expected stamps do not depend on the machine.
    qputenv("TZ", "UTC");
    tzset();
    default_to_offscreen();
    QApplication qapp(argc, argv);
    QTemporaryDir dir;

    QStringList addresses;
    for (int i = 0; i < ADDRESSES; ++i)
        addresses << QStringLiteral("127.0.0.%1").arg(i + 1);
    const QDateTime base(QDate(2025, 6, 2), QTime(20, 0, 0));
    const Script script(ADDRESSES, duration_s);
    SimWorld world(script, addresses, base);
    const Expected want = expected_run(script, addresses, base);

    auto dialogs = std::make_shared<NoDialogs>();
    AppSeams seams;
    seams.dialogs = dialogs;
    seams.probe = world.probe();
    seams.clock = world.clock();
    seams.now = [&world] { return world.ui_now(); };
    seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
    MainWindow window(seams);
    MainWindow *app = &window;
    window.show();
    CompactLogView *log_view = activity_parts(app->activity()).log_view;
    const auto store_bytes = [log_view] {
        return log_view ? qint64(log_view->store().memory_bytes()) : 0;
    };

    print("Soak: %s simulated days (%lld minutes), %d addresses, %lld probes, %lld outages; "
          "platform %s\n",
          number(*days).c_str(), (long long)minutes, ADDRESSES, (long long)want.probes,
          (long long)script.outage_count(), qPrintable(platform_name()));
    print("load average before: %s\n", load_average().constData());
    run_events_for(1000);
    std::vector<Sample> samples{{QStringLiteral("idle"), 0, rss_bytes(), store_bytes()}};

    setup_parts(app).count->setValue(ADDRESSES);
    refresh_fields(app->setup_page());
    for (int i = 0; i < ADDRESSES; ++i)
        setup_parts(app).address_entries()[i]->setText(addresses[i]);
    const QString report_path = dir.filePath(QStringLiteral("soak_report.txt"));
    setup_parts(app).report_name->setText(report_path);
    setup_parts(app).duration->setText(whole(minutes));

    const qint64 step_s = duration_s >= 2 * 86400 ? 86400 : 3600;
    const char *step_name = step_s == 86400 ? "day" : "hour";
    qint64 next_sample_s = step_s;
    QElapsedTimer since_progress; // a run that stops moving is a failure, not a hang
    since_progress.start();
    world.on_progress = [&](qint64 probes, qint64 reached_s) {
        since_progress.restart();
        while (reached_s >= next_sample_s && next_sample_s < duration_s) {
            samples.push_back({QStringLiteral("%1 %2")
                                   .arg(QString::fromLatin1(step_name))
                                   .arg(next_sample_s / step_s),
                               probes, rss_bytes(), store_bytes()});
            next_sample_s += step_s;
        }
    };
    world.attach(app->channel());

    QElapsedTimer wall;
    wall.start();
    const qint64 cpu0 = cpu_ns();
    app->start_run();
    if (!run_going(app)) {
        print("FAILED: the run did not start: %s\n", qPrintable(dialogs->boxes.join(u"; ")));
        return 1;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!run_going(app) && setup_parts(app).start->isEnabled()
            && app->controller().progress().end_time.has_value())
            loop.quit();
        if (since_progress.elapsed() > STALL_LIMIT_MS) {
            print("FAILED: the run made no progress for %d s\n", STALL_LIMIT_MS / 1000);
            std::fflush(nullptr);
            std::_Exit(1);
        }
    });
    poll.start(20);
    loop.exec();
    const double run_s = double(wall.nsecsElapsed()) / 1e9;
    const double cpu_s = double(cpu_ns() - cpu0) / 1e9;
    samples.push_back({QStringLiteral("end"), want.probes, rss_bytes(), store_bytes()});

    // What the closing step would send, built from the same finished run.
    const RunProgress over = app->controller().progress();
    const QString html = over.records ? build_email_body(
                             RunSnapshot{over.start_time.value_or(app->now()),
                                         over.end_time.value_or(app->now()), *over.records})
                                      : QString();
    QString report;
    QFile f(report_path);
    QStringList problems = dialogs->boxes;
    if (f.open(QIODevice::ReadOnly))
        report = QString::fromUtf8(f.readAll());
    else
        problems << QStringLiteral("no report file at %1").arg(report_path);
    problems << check_report(report, want) << check_html(html, want)
             << check_log(app->activity().log(), want);

    print("\nrun: %.1f s of real time, %.1f s CPU (all threads), %.0f probes/s, %.2f µs CPU "
          "per probe; load average after: %s\n",
          run_s, cpu_s, double(want.probes) / run_s, cpu_s * 1e6 / double(want.probes),
          load_average().constData());
    print("\n%-8s %12s %10s %10s %12s %12s %12s\n", "", "probes", "RSS MiB", "store MiB",
          "RSS B/probe", "store B/pr.", "other B/pr.");
    std::vector<double> rss_per_probe;
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample &s = samples[i];
        print("%-8s %12lld %10.1f %10.1f", qPrintable(s.label), (long long)s.probes,
              double(s.rss) / MB, double(s.store) / MB);
        if (i >= 1 && s.probes > samples[i - 1].probes) {
            const double n = double(s.probes - samples[i - 1].probes);
            const double rss = double(s.rss - samples[i - 1].rss) / n;
            const double store = double(s.store - samples[i - 1].store) / n;
            print(" %12.1f %12.1f %12.1f", rss, store, rss - store);
            rss_per_probe.push_back(rss);
        }
        print("\n");
    }

    print("\n");
    const Sample &idle = samples.front();
    const Sample &end = samples.back();
    goal_at_most("RSS at the end above the idle window", double(end.rss - idle.rss) / MB, 150,
                 "MiB", 1);
    // Intervals: [0] is the first day (or hour), [1] the second, back() the last.
    if (rss_per_probe.size() >= 3)
        goal_at_most("RSS growth per probe, last / second interval",
                     rss_per_probe.back() / rss_per_probe[1], 1.3, {}, 2);
    if (samples.size() >= 3) {
        const Sample &first = samples[1];
        const double n = double(end.probes - first.probes);
        no_goal("RSS growth per probe after the first interval", double(end.rss - first.rss) / n,
                "B", 1);
        no_goal("same, beyond the log store's own heap",
                double((end.rss - first.rss) - (end.store - first.store)) / n, "B", 1);
    }
    no_goal("log store heap per probe at the end", double(end.store) / double(want.probes), "B", 1);
    no_goal("real time of the run", run_s, "s", 1);
    no_goal("simulated probes per second of real time", double(want.probes) / run_s, {}, 0);

    if (!problems.isEmpty()) {
        print("\nFAILED: %lld differences between the run and its script",
              (long long)problems.size());
        for (qsizetype i = 0; i < std::min<qsizetype>(problems.size(), 30); ++i)
            print("\n  %s", qPrintable(problems[i]));
        print("\n");
    } else {
        print("\nreport, HTML summary and activity log match the script: %lld probes, %lld "
              "failed, %lld outages\n",
              (long long)want.probes, (long long)want.failed, (long long)want.outages);
    }
    std::fflush(nullptr);
    std::_Exit(problems.isEmpty() ? 0 : 1); // as main does: no unwinding past worker threads
}
