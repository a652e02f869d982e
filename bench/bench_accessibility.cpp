// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader costs the UI thread. A simulated run of 20 addresses
// (fake probe, clock fifty times faster) is timed twice over: with
// accessibility switched on, every appended line, caret move and status
// change building its event and handing it to an update handler that reads
// it as the AT-SPI bridge would; and with it off, the baseline. The figure is
// the UI thread's CPU time per probe, on over off.
//
// Then the text interface on a 1,000,000-line log: reading one line at an
// offset must cost about what it costs on a 100,000-line log (the index of
// UTF-16 offsets is kept per block, never walked whole per call). Both logs
// hold most of their lines in compressed blocks, so a random read opens one;
// a 1,000-line log, all of it still plain, is shown beside them.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>

#include <optional>

#include "../tests/support/accessibility_recorder.h"
#include "../tests/support/fast_run.h"
#include "../tests/support/setup_parts.h"
#include "bench_util.h"
#include "gui/widgets/compact_log_view.h"

using namespace orvalis;
using namespace orvalis::bench;

namespace {

const int ADDRESSES = 20;
const int ROUNDS = 3;

struct RunCost {
    double us_per_probe = 0;
    qint64 probes = 0;
    size_t events = 0;
};

RunCost simulated_run(bool accessible, const QString &minutes)
{
    FastRunWindow w;
    MainWindow *app = w.app;
    w.f->window.show();
    std::optional<AccessibilityRecorder> reader;
    if (accessible)
        reader.emplace();
    setup_parts(app).count->setValue(ADDRESSES);
    refresh_fields(app->setup_page());
    for (int i = 0; i < ADDRESSES; ++i)
        setup_parts(app).address_entries()[i]->setText(QStringLiteral("127.0.0.%1").arg(i + 1));
    setup_parts(app).report_name->setText(w.f->path(QStringLiteral("report.txt")));
    setup_parts(app).duration->setText(minutes);
    const qint64 start = thread_cpu_ns();
    app->start_run();
    const bool ended = w.wait_for_end(600'000);
    const qint64 spent = thread_cpu_ns() - start;
    RunCost cost;
    const RunProgress over = app->controller().progress();
    if (over.records)
        for (const auto &[address, stats] : *over.records)
            cost.probes += stats.total;
    if (!ended || cost.probes == 0) {
        print("the run did not end cleanly\n");
        std::exit(1);
    }
    cost.us_per_probe = double(spent) / 1000.0 / double(cost.probes);
    cost.events = reader ? reader->events.size() : 0;
    return cost;
}

// Microseconds per line read at a random offset, over `calls` calls.
double line_read_us(QAccessibleTextInterface *text, int calls)
{
    QRandomGenerator rng(7);
    const int count = text->characterCount();
    qsizetype sink = 0;
    const qint64 start = thread_cpu_ns();
    for (int i = 0; i < calls; ++i) {
        int s = 0, e = 0;
        sink +=
            text->textAtOffset(int(rng.bounded(count)), QAccessible::LineBoundary, &s, &e).size();
    }
    const double us = double(thread_cpu_ns() - start) / 1000.0 / calls;
    if (sink == 0)
        print("no text read\n");
    return us;
}

struct LineReads {
    double first_ms = 0; // the first question, which builds the index
    double us = 0;
};

LineReads line_reads(int lines)
{
    CompactLogView view;
    for (int i = 0; i < lines; ++i)
        view.append_line(QStringLiteral("[14:07:%1] 127.0.0.%2 \u2014 risposta in %3 ms\n")
                             .arg(i % 60, 2, 10, QLatin1Char('0'))
                             .arg(i % 20 + 1)
                             .arg(i % 97),
                         i % 9 ? LogTag::ok : LogTag::error);
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    LineReads r;
    const qint64 start = thread_cpu_ns();
    int s = 0, e = 0;
    text->textAtOffset(text->characterCount() / 2, QAccessible::LineBoundary, &s, &e);
    r.first_ms = double(thread_cpu_ns() - start) / 1e6;
    r.us = line_read_us(text, 2000);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    default_to_offscreen();
    QApplication qapp(argc, argv);
    // Simulated run length in minutes: the first argument, 1 by default.
    const QString minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1");
    if (!AccessibilityRecorder::available()) {
        print("accessibility cannot be switched on on platform %s\n", qPrintable(platform_name()));
        return 1;
    }
    print("Accessibility cost, platform %s, %d addresses for %s simulated min, %d rounds\n",
          qPrintable(platform_name()), ADDRESSES, qPrintable(minutes), ROUNDS);

    std::vector<double> off, on;
    for (int round = 0; round < ROUNDS; ++round) {
        // Alternate which goes first, so neither always meets a warmer cache.
        for (bool accessible : {round % 2 == 0, round % 2 != 0}) {
            const RunCost c = simulated_run(accessible, minutes);
            (accessible ? on : off).push_back(c.us_per_probe);
            print("  round %d, accessibility %-3s: %s us UI CPU per probe, %lld probes, %zu "
                  "events\n",
                  round + 1, accessible ? "on" : "off", number(c.us_per_probe, 1).c_str(),
                  static_cast<long long>(c.probes), c.events);
        }
    }
    const double base = median(off), with = median(on);
    print("\nUI CPU per probe (median): off %s us, on %s us\n", number(base, 1).c_str(),
          number(with, 1).c_str());
    goal_at_most("UI CPU per probe, accessibility on / off", with / base, 1.5);

    const LineReads small = line_reads(1'000);
    const LineReads mid = line_reads(100'000);
    const LineReads big = line_reads(1'000'000);
    print("\none line read by offset: %s us on 1,000 lines (all plain), %s us on 100,000 lines, "
          "%s us on 1,000,000 lines\n",
          number(small.us, 1).c_str(), number(mid.us, 1).c_str(), number(big.us, 1).c_str());
    print("first question (builds the index): %s ms on 1,000 lines, %s ms on 1,000,000 lines\n",
          number(small.first_ms, 2).c_str(), number(big.first_ms, 1).c_str());
    goal_at_most("line read, 1,000,000 / 100,000 lines", big.us / mid.us, 3);
    no_goal("line read on 1,000,000 lines", big.us, "us", 1);
    no_goal("first line read on 1,000,000 lines", big.first_ms, "ms", 1);
    return 0;
}
