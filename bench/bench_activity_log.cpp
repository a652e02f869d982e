// SPDX-License-Identifier: GPL-3.0-or-later

// Cost of one activity log line as the log grows. A run of 20 addresses adds
// up to 40 lines a second for days, so a line must cost the same late in a
// run as at its start. Baseline: the cost on an empty log, same run.
//
// Two ways lines arrive: one per pass of the event loop (workers that post
// one at a time, so every line scrolls and repaints the view), and 40 per
// pass (a second of 20 addresses arriving together, which scroll once).
#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>

#include "../tests/support/fake_dialogs.h"
#include "../tests/support/setup_parts.h"
#include "bench_util.h"
#include "gui/activity_page.h"
#include "gui/main_window.h"

using namespace orvalis;

namespace {

// CPU time of this thread in nanoseconds: on a shared machine wall time
// mostly measures the neighbours.
qint64 thread_cpu_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// CPU microseconds per line for `lines` lines, with the event loop run
// after every `batch` lines.
double per_line_us(MainWindow &app, int lines, int batch)
{
    static int n = 0;
    ActivityPage &page = app.activity();
    const qint64 start = thread_cpu_ns();
    for (int i = 0; i < lines; ++i, ++n) {
        page.append(QStringLiteral("192.168.1.%1 \u2192 Ping OK (tentativo %2)").arg(n % 20).arg(n),
                    n % 7 ? LogTag::ok : LogTag::error);
        if ((i + 1) % batch == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    return double(thread_cpu_ns() - start) / 1000.0 / lines;
}

} // namespace

int main(int argc, char *argv[])
{
    orvalis::bench::default_to_offscreen();
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    AppSeams seams;
    seams.dialogs = std::make_shared<FakeDialogs>();
    seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
    MainWindow window(seams);
    MainWindow &app = window;
    tabs_of(app)->setCurrentIndex(2);
    window.show();
    QApplication::processEvents();

    // Warm the font and glyph caches before the baseline, then start empty.
    per_line_us(app, 500, 1);
    app.activity().clear_log();

    const int sample = 1000;
    double base[2] = {};
    double last[2] = {};
    int total = 0;
    for (int target : {0, 20000, 100000}) {
        if (target > total)
            per_line_us(app, target - total, 40);
        total = target;
        const double one = per_line_us(app, sample, 1);
        const double forty = per_line_us(app, sample, 40);
        total += 2 * sample;
        if (target == 0) {
            base[0] = one;
            base[1] = forty;
        }
        std::printf("at %6d lines: %7.1f us/line one per pass (ratio %.2f), "
                    "%6.1f us/line 40 per pass (ratio %.2f)\n",
                    target, one, one / base[0], forty, forty / base[1]);
        last[0] = one / base[0];
        last[1] = forty / base[1];
    }
    // A line must cost late in a run what it cost at the start.
    std::printf("\n");
    orvalis::bench::goal_at_most("CPU per line at 100000 lines / empty log, one per pass", last[0],
                                 1.3);
    orvalis::bench::goal_at_most("CPU per line at 100000 lines / empty log, 40 per pass", last[1],
                                 1.3);
    return 0;
}
