// SPDX-License-Identifier: GPL-3.0-or-later

// Cost of the live table's row updates: 20 addresses, one update per address
// per tick as a run sends them (about 20 a second). Prints the time per
// update and per tick (updates plus repaint) for rows that keep their colour
// and for rows that change colour on every probe, the worst case.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdio>

#include "../tests/support/table_feed.h"
#include "bench_util.h"
#include "bench_window.h"
#include "core/run/status_table_model.h"
#include "gui/main_window.h"
#include "gui/palette.h"
#include "gui/setup_page.h"

using namespace orvalis;

namespace {

struct Figures {
    double us_per_update;
    double ms_per_tick;
};

Figures measure(MainWindow &app, const QStringList &addresses, int ticks, bool flip)
{
    QElapsedTimer all;
    qint64 update_ns = 0;
    all.start();
    for (int t = 0; t < ticks; ++t) {
        QElapsedTimer u;
        u.start();
        for (int i = 0; i < addresses.size(); ++i) {
            const bool ok = !flip || (t + i) % 2 == 0;
            app.controller().status_model().set_row(
                addresses[i],
                StatusRowLook{ok ? QStringLiteral("OK") : QStringLiteral("DOWN"),
                              ok ? Tone::ok : Tone::failed, t + 1, ok ? 0 : t,
                              QStringLiteral("10:%1:%2")
                                  .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(t % 60, 2, 10, QLatin1Char('0')),
                              QStringLiteral("04:%1").arg(59 - t % 60, 2, 10, QLatin1Char('0'))});
        }
        update_ns += u.nsecsElapsed();
        QApplication::processEvents(); // paint, as the event loop would
    }
    const double updates = double(ticks) * double(addresses.size());
    return {double(update_ns) / 1000.0 / updates, double(all.nsecsElapsed()) / 1e6 / ticks};
}

} // namespace

int main(int argc, char *argv[])
{
    orvalis::bench::default_to_offscreen();
    QApplication qapp(argc, argv);
    orvalis::bench::BenchWindow w(980, 900);
    MainWindow *app = w.app;
    const QStringList addresses = orvalis::bench::loopback_addresses(20);
    TableFeed feed{app->controller()};
    feed.build(addresses);
    QApplication::processEvents();

    const int ticks = 300;
    measure(*app, addresses, 20, false); // warm up
    const Figures steady = measure(*app, addresses, ticks, false);
    const Figures flip = measure(*app, addresses, ticks, true);

    QElapsedTimer b;
    b.start();
    for (int i = 0; i < 20; ++i)
        feed.build(addresses);
    const double build_ms = double(b.nsecsElapsed()) / 1e6 / 20;

    std::printf("20 rows, %d ticks of 20 updates\n", ticks);
    std::printf("  same colour:    %8.1f us/update  %6.2f ms/tick (updates + repaint)\n",
                steady.us_per_update, steady.ms_per_tick);
    std::printf("  colour changes: %8.1f us/update  %6.2f ms/tick (updates + repaint)\n",
                flip.us_per_update, flip.ms_per_tick);
    std::printf("  ratio colour changes / same colour: %.2fx per update\n",
                flip.us_per_update / steady.us_per_update);
    std::printf("  building the table of 20 rows: %.2f ms\n", build_ms);
    std::printf("  share of one second spent on a tick, worst case: %.2f %%\n",
                flip.ms_per_tick / 10.0);
    // A tick comes once a second; it must fit within the longest pause the
    // UI may take (bench_ui_latency's 20 ms).
    std::printf("\n");
    orvalis::bench::goal_at_most("one tick, 20 rows changing colour, updates + repaint",
                                 flip.ms_per_tick, 20, "ms");
    orvalis::bench::no_goal("per update, colour changes / same colour",
                            flip.us_per_update / steady.us_per_update);
    return 0;
}
