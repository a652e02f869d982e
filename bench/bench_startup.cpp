// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: time from process start to the main window painted, and the
// resident set size once idle, of the real program's start-up
// (startup_orvalis: main's steps with MainWindow) against a bare Qt main window
// (startup_bare, also once with a line of text, which is the floor the
// goals are set against), all built in this run and started in turn.
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <vector>

#include "bench_util.h"

using namespace orvalis::bench;

namespace {

const int RUNS = 7;

struct Start {
    double ms = 0;
    double rss_mib = 0;
    std::vector<double> opened_ms; // first opening of each other tab
};

// One start of `program`: from just before the process is created to the
// moment it reports its window painted.
bool start_once(const QString &program, const QStringList &args, Start *out)
{
    const qint64 t0 = monotonic_ns();
    const QByteArray output = run_child(program, args, 60'000);
    qint64 shown = 0, rss = 0;
    std::vector<double> opened;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("SHOWN "))
            shown = line.mid(6).toLongLong();
        else if (line.startsWith("RSS "))
            rss = line.mid(4).toLongLong();
        else if (line.startsWith("OPENED "))
            opened.push_back(double(line.split(' ').value(2).toLongLong()) / 1e6);
    }
    if (!shown || !rss)
        return false;
    *out = {double(shown - t0) / 1e6, double(rss) / (1024.0 * 1024.0), opened};
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    default_to_offscreen();
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString real = dir + QStringLiteral("/startup_orvalis");
    const QString bare = dir + QStringLiteral("/startup_bare");
    print("start-up, platform %s, median of %d starts each, alternating\n",
          qPrintable(platform_name()), RUNS);

    // Three programs: the real start-up, the bare window, and the bare
    // window showing one label (loads the font database as text does).
    struct Program {
        const char *name;
        QString path;
        QStringList args;
        std::vector<double> ms, rss;
        std::vector<std::vector<double>> opened; // per tab, per start
    };
    Program programs[] = {{"orvalis", real, {}, {}, {}, {}},
                          {"bare window", bare, {}, {}, {}, {}},
                          {"bare + label", bare, {QStringLiteral("--label")}, {}, {}, {}}};
    Start s;
    for (Program &p : programs) // warms the file cache
        start_once(p.path, p.args, &s);
    for (int i = 0; i < RUNS; ++i) {
        for (Program &p : programs) {
            if (!start_once(p.path, p.args, &s))
                return 1;
            p.ms.push_back(s.ms);
            p.rss.push_back(s.rss_mib);
            p.opened.resize(std::max(p.opened.size(), s.opened_ms.size()));
            for (size_t t = 0; t < s.opened_ms.size(); ++t)
                p.opened[t].push_back(s.opened_ms[t]);
        }
    }
    const double rm = median(programs[0].ms), rr = median(programs[0].rss);
    print("\n%-14s %26s %16s %16s\n", "", "start to window painted", "idle RSS", "orvalis / this");
    print("%-14s %26s %16s %16s\n", "", "ms", "MiB", "(time, RSS)");
    for (const Program &p : programs) {
        const double m = median(p.ms), r = median(p.rss);
        print("%-14s %26.1f %16.1f %9.2f %6.2f\n", p.name, m, r, rm / m, rr / r);
    }
    // The tabs not in view are built when first opened.
    for (size_t t = 0; t < programs[0].opened.size(); ++t)
        print("first opening of tab %zu (built, then painted): %.1f ms\n", t + 2,
              median(programs[0].opened[t]));
    const double bm = median(programs[1].ms), br = median(programs[1].rss);
    print("\n");
    // Any window that shows text pays for the font system: the bare window
    // with one label is the floor the goals are set against. The empty
    // window, which draws no text at all, is shown for comparison.
    const double lm = median(programs[2].ms), lr = median(programs[2].rss);
    goal_at_most("start to window painted, orvalis / bare + label", rm / lm, 1.5);
    goal_at_most("idle RSS, orvalis / bare + label", rr / lr, 1.25);
    no_goal("start to window painted, orvalis / bare window", rm / bm);
    no_goal("idle RSS, orvalis / bare window", rr / br);
    return 0;
}
