// SPDX-License-Identifier: GPL-3.0-or-later

// Cost of the timeline strips on the UI thread: 20 addresses, one probe per
// address per tick as a run sends them (20 a second), each drawn on its
// row's strip, the marker moved once a tick, and the repaint that follows.
// Timed in the UI thread's CPU time. The baseline is the same ticks with the
// strips' work left out (the event loop's turn and its repaint of nothing),
// measured in the same run and taken off. Also shown: a whole repaint of the
// 20 strips, which an open axis needs each time it doubles.
#include <QApplication>
#include <QGroupBox>
#include <QMainWindow>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
#include <string>

#include "../tests/support/setup_parts.h"
#include "../tests/support/table_feed.h"
#include "bench_util.h"
#include "bench_window.h"
#include "core/run/timeline.h"
#include "gui/main_window.h"
#include "gui/widgets/status_table_view.h"

using namespace orvalis;
namespace b = orvalis::bench;

namespace {

// UI-thread CPU nanoseconds for `ticks` ticks starting at active second
// `first_sec`; with `strips` false only the event loop turns.
double tick_ns(TableFeed &feed, const QStringList &addresses, int first_sec, int ticks, bool strips)
{
    const qint64 start = b::thread_cpu_ns();
    for (int t = 0; t < ticks; ++t) {
        const double sec = first_sec + t;
        if (strips) {
            for (int i = 0; i < addresses.size(); ++i) {
                // One address in five fails in bursts: colours change too.
                const bool ok = i % 5 != 0 || (t / 7) % 3 != 0;
                feed.add_to_timeline(addresses[i], sec + 0.003 * i, ok);
            }
            feed.set_now(sec + 0.5);
        }
        QApplication::processEvents(); // paint, as the event loop would
    }
    return double(b::thread_cpu_ns() - start);
}

} // namespace

int main(int argc, char *argv[])
{
    b::default_to_offscreen();
    QApplication qapp(argc, argv);
    // Tall enough for the whole table to be in view: every strip paints.
    b::BenchWindow w(980, 1400);
    MainWindow *app = w.app;
    const QStringList addresses = b::loopback_addresses(20);
    // A two-hour run: about seven seconds a bucket.
    TableFeed feed{app->controller()};
    feed.build(addresses, 7200.0);
    QApplication::processEvents();
    StatusTableView *table = setup_parts(app).status_view();
    const int width = table->strip_area(0).width();
    setup_parts(app).canvas->ensureWidgetVisible(setup_parts(app).preview);
    QApplication::processEvents();
    int in_view = 0;
    const QRegion visible = table->viewport()->visibleRegion();
    for (int row = 0; row < table->table()->rowCount(); ++row)
        in_view += visible.intersects(table->strip_rect(row)) ? 1 : 0;

    const int ticks = 600;
    tick_ns(feed, addresses, 0, 30, true); // warm up
    // Interleaved rounds, the best of each kind: other work on the machine
    // only ever adds.
    double with = 1e300;
    double without = 1e300;
    for (int round = 0; round < 5; ++round) {
        with = std::min(with, tick_ns(feed, addresses, 30 + round * ticks, ticks, true));
        without = std::min(without, tick_ns(feed, addresses, 0, ticks, false));
    }
    const double updates = double(ticks) * double(addresses.size());
    const double us_per_update = (with - without) / updates / 1000.0;

    const qint64 full_start = b::thread_cpu_ns();
    const int full_rounds = 50;
    for (int i = 0; i < full_rounds; ++i) {
        table->show_timeline_change(-1, TimelineChange{0, RunTimeline::BUCKETS - 1, true});
        QApplication::processEvents();
    }
    const double full_ms = double(b::thread_cpu_ns() - full_start) / 1e6 / full_rounds;

    b::print(
        "20 strips %d px wide (%d in view), %d ticks of 20 probes (2-hour axis), UI thread CPU\n",
        width, in_view, ticks);
    b::print("  with the strips:    %s us/tick\n", b::number(with / ticks / 1000.0, 1).c_str());
    b::print("  baseline (no work): %s us/tick\n", b::number(without / ticks / 1000.0, 1).c_str());
    b::print("  per probe drawn:    %s us (ratio to the 100 us goal: %s)\n",
             b::number(us_per_update, 2).c_str(), b::number(us_per_update / 100.0, 3).c_str());
    b::print("  whole repaint of the 20 strips: %s ms\n\n", b::number(full_ms, 2).c_str());
    b::goal_at_most("one probe on its strip, UI thread, update and repaint", us_per_update, 100,
                    "us", 1);
    b::no_goal("whole repaint of 20 strips (open axis doubling)", full_ms, "ms");
    return 0;
}
