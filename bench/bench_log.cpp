// SPDX-License-Identifier: GPL-3.0-or-later

// Activity log: memory per line and append time at 10 k, 100 k and 1 M lines,
// the compact view against the stock QPlainTextEdit log (PlainEditActivityLog: undo
// off, one cursor kept at the end, a character format per tag) fed the same
// lines through the same interface.
//
// Each widget is measured in a child process of its own (this program run
// with "child compact" or "child stock"), so that neither inherits the
// other's heap. Lines come in batches of 20, as from a 20-address run, and
// the event loop runs after each batch, so repainting is part of the cost.
#include <QApplication>
#include <QElapsedTimer>

#include <map>

#include "../tests/support/plain_edit_activity_log.h"
#include "bench_util.h"
#include "core/log/log_tag.h"
#include "gui/widgets/compact_log_view.h"

using namespace orvalis;
using namespace orvalis::bench;

namespace {

const qint64 COUNTS[] = {10'000, 100'000, 1'000'000};
const int WINDOW = 10'000; // lines timed at each count
const int WINDOWS = 10; // ... in this many parts
const int BATCH = 20; // lines between two turns of the event loop
const qint64 STOCK_TIME_LIMIT_MS = 240'000;

QString make_line(qint64 i)
{
    const int s = int(i / 20);
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(s / 3600 % 24, 2, 10, QLatin1Char('0'))
                              .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(s % 60, 2, 10, QLatin1Char('0'));
    return format_log_line(clock, QStringLiteral("[192.168.1.%1] Ping OK").arg(10 + i % 20));
}

// Feeds lines and prints one "RESULT lines heap_per_line rss_per_line
// append_us_per_line total_us_per_line" row per count reached: the CPU time
// of the append calls alone, and of appending with the event loop's turns
// (repainting) included.
int child_main(const QString &which)
{
    std::unique_ptr<ActivityLog> log;
    if (which == QLatin1String("compact"))
        log = std::make_unique<CompactActivityLog>();
    else
        log = std::make_unique<PlainEditActivityLog>(); // the stock QPlainTextEdit log
    log->widget()->resize(900, 500);
    log->widget()->show();
    QApplication::processEvents();

    // Lines are made ahead of the clock, one second's batch at a time.
    std::vector<QString> batch(BATCH);
    qint64 fed = 0;
    qint64 append_ns = 0;
    auto feed = [&](qint64 n) {
        for (qint64 end = fed + n; fed < end;) {
            const int k = int(std::min<qint64>(BATCH, end - fed));
            for (int j = 0; j < k; ++j)
                batch[j] = make_line(fed + j);
            const qint64 t0 = cpu_ns();
            for (int j = 0; j < k; ++j)
                log->append_line(batch[j], j % 7 == 3 ? LogTag::error : LogTag::ok);
            append_ns += cpu_ns() - t0;
            fed += k;
            QApplication::processEvents();
        }
    };

    QElapsedTimer since_start;
    since_start.start();
    const qint64 heap0 = heap_bytes();
    const qint64 rss0 = rss_bytes();
    for (qint64 count : COUNTS) {
        if (which == QLatin1String("stock") && fed > 0
            && since_start.elapsed() * (count - fed) / fed > STOCK_TIME_LIMIT_MS) {
            print("STOPPED %lld\n", (long long)count);
            break;
        }
        feed(count - fed);
        const double heap = double(heap_bytes() - heap0) / double(fed);
        const double rss = double(rss_bytes() - rss0) / double(fed);
        // The best of several short windows: load from elsewhere on a shared
        // machine only ever adds to a window's time.
        double append = 1e18, total = 1e18;
        for (int w = 0; w < WINDOWS; ++w) {
            const qint64 cpu0 = cpu_ns();
            append_ns = 0;
            feed(WINDOW / WINDOWS);
            append = std::min(append, double(append_ns) / 1000.0 / (WINDOW / WINDOWS));
            total = std::min(total, double(cpu_ns() - cpu0) / 1000.0 / (WINDOW / WINDOWS));
        }
        print("RESULT %lld %.1f %.1f %.2f %.2f\n", (long long)count, heap, rss, append, total);
    }
    if (auto *compact = dynamic_cast<CompactActivityLog *>(log.get()))
        print("\nSTORE %.1f\n", double(compact->view()->store().memory_bytes()) / double(fed));
    return 0;
}

struct Figures {
    double heap = 0, rss = 0, append = 0, total = 0;
};
using Table = std::map<qint64, Figures>;

Table measure(const QString &which, double *store_per_line, qint64 *stopped_at)
{
    Table out;
    const QByteArray output = run_child(QCoreApplication::applicationFilePath(),
                                        {QStringLiteral("child"), which}, 900'000);
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f[0] == "RESULT" && f.size() == 6)
            out[f[1].toLongLong()] = {f[2].toDouble(), f[3].toDouble(), f[4].toDouble(),
                                      f[5].toDouble()};
        else if (f[0] == "STORE" && f.size() == 2 && store_per_line)
            *store_per_line = f[1].toDouble();
        else if (f[0] == "STOPPED" && f.size() == 2 && stopped_at)
            *stopped_at = f[1].toLongLong();
    }
    return out;
}

// One row per count: the compact view's figure, the stock widget's and
// their ratio.
void print_table(const char *title, const Table &compact, const Table &stock,
                 double Figures::*field)
{
    print("\n%s\n%-9s %12s %12s %15s\n", title, "lines", "compact", "stock", "compact/stock");
    for (const auto &[count, c] : compact) {
        const auto s = stock.find(count);
        if (s == stock.end())
            print("%-9lld %12.2f %12s %15s\n", (long long)count, c.*field, "-", "-");
        else
            print("%-9lld %12.2f %12.2f %15.3f\n", (long long)count, c.*field, s->second.*field,
                  c.*field / s->second.*field);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    default_to_offscreen();
    if (argc == 3 && QByteArray(argv[1]) == "child") {
        QApplication app(argc, argv);
        return child_main(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    print("activity log, platform %s, %d lines timed per count (best of %d windows), event loop "
          "every %d "
          "lines\n",
          qPrintable(platform_name()), WINDOW, WINDOWS, BATCH);
    print("typical line: \"%s\" (%d bytes with its line feed)\n",
          qPrintable(make_line(0).trimmed()), int(make_line(0).toUtf8().size()));

    double store = 0;
    qint64 stopped = 0;
    const auto compact = measure(QStringLiteral("compact"), &store, nullptr);
    const auto stock = measure(QStringLiteral("stock"), nullptr, &stopped);
    if (compact.empty()) {
        print("compact view: no figures\n");
        return 1;
    }

    print_table("heap bytes per line (malloc statistics)", compact, stock, &Figures::heap);
    print_table("resident bytes per line (RSS)", compact, stock, &Figures::rss);
    print_table("CPU time per line of the append call alone, us", compact, stock, &Figures::append);
    print_table("CPU time per line with the event loop's turns (repainting) included, us", compact,
                stock, &Figures::total);
    if (stopped)
        print("stock widget stopped before %lld lines: it would have taken over %lld s\n",
              (long long)stopped, (long long)(STOCK_TIME_LIMIT_MS / 1000));
    print("compact store's own count at the end: %.1f bytes per line\n", store);

    const Figures first = compact.begin()->second;
    const Figures last = compact.rbegin()->second;
    const std::string last_count = number(double(compact.rbegin()->first), 0);
    print("\n");
    goal_at_most("compact heap per line at " + last_count + " lines", last.heap, 100, "B", 1);
    const auto stock_last = stock.empty() ? stock.end() : std::prev(stock.end());
    if (stock_last != stock.end()) {
        const double r = compact.at(stock_last->first).heap / stock_last->second.heap;
        goal_at_most("compact / stock heap per line at " + number(double(stock_last->first), 0)
                         + " lines",
                     r, 0.2, "", 3);
    }
    for (auto [what, field] : {std::pair{"append call", &Figures::append},
                               {"append with repainting", &Figures::total}}) {
        const double growth = last.*field / first.*field;
        goal_at_most(std::string(what) + " CPU time, " + last_count + " lines / "
                         + number(double(compact.begin()->first), 0),
                     growth, 1.3);
    }
    if (stock.size() >= 2)
        print("stock widget, append call CPU time at %lld lines / at %lld: %.2f\n",
              (long long)stock.rbegin()->first, (long long)stock.begin()->first,
              stock.rbegin()->second.append / stock.begin()->second.append);
    return 0;
}
