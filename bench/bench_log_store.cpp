// SPDX-License-Identifier: GPL-3.0-or-later

// Activity log store at 10 million lines (20 addresses for about six days):
// memory per line against the plain layout it replaced (the text plus 9 bytes
// of index a line, computed from the same lines), append time at the start
// and at the end, a jump to a random place of the log with the paint of the
// view there, and the export of the whole log (written a block at a time,
// as the program does) against one write() of the same bytes.
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "bench_util.h"
#include "core/log/activity_export.h"
#include "core/log/log_store.h"
#include "gui/widgets/compact_log_view.h"

using namespace orvalis;
using namespace orvalis::bench;

namespace {

// Has to stay above the first window of the fill loop, which holds a little over WINDOW lines:
// that window is not kept in first_ns, and with no later one std::min_element would have no
// element to point at. It also has to fit an int, since a jump target is one.
const qint64 LINES = 10'000'000;
const qint64 WINDOW = 10'000; // lines timed together
const int WINDOWS = 10; // ... at the start and at the end each
const int JUMPS = 20;

// The lines of a run over 20 addresses, a second at a time: "Ping OK" from
// each, and now and then an outage of one address (its DOWN line, a failed
// probe a second, the recovery line).
class Lines {
public:
    // The text owns its characters, so a copied line outlives the next call of next().
    struct Line {
        QString text;
        LogTag tag;
    };

    // The next second's lines.
    const std::vector<Line> &next()
    {
        // The buffer is reused for every second, so the reference returned by the previous call
        // now shows the new lines; callers copy what they want to keep.
        out_.clear();
        const QString clock = clock_text(second_);
        for (int a = 0; a < 20; ++a) {
            const QString address = QStringLiteral("[192.168.1.%1] ").arg(10 + a);
            // Each address is down for 12 seconds in every 20011, and the multiplier spreads the
            // outages over the addresses. Address 0 is down in seconds 0 to 11. For address 5, 427
            // + 5 * 7919 = 40022 = 2 * 20011 leaves 0, so it is down from second 427 to 438 and
            // recovers in 439.
            const bool down = (second_ + qint64(a) * 7919) % 20011 < 12;
            auto add = [&](const QString &message, LogTag tag) {
                out_.push_back({format_log_line(clock, address + message), tag});
            };
            if (down && !was_down_[a])
                add(QStringLiteral("!!! DOWN rilevato alle 2026-12-15 ") + clock
                        + QStringLiteral(" !!!"),
                    LogTag::error);
            // The 12.0 in the text is fixed and matches the 12 in the condition for down; change
            // both together.
            if (!down && was_down_[a])
                add(QStringLiteral("Connessione ripristinata (down durato 12.0s)"), LogTag::ok);
            add(down ? QStringLiteral("Ping FALLITO") : QStringLiteral("Ping OK"),
                down ? LogTag::error : LogTag::ok);
            was_down_[a] = down;
        }
        ++second_;
        return out_;
    }

private:
    static QString clock_text(qint64 s)
    {
        // Hours wrap at midnight: second 90061 is 25 h 1 min 1 s and gives 01:01:01.
        const int h = int(s / 3600 % 24), m = int(s / 60 % 60), sec = int(s % 60);
        const char t[8] = {char('0' + h / 10),   char('0' + h % 10),  ':',
                           char('0' + m / 10),   char('0' + m % 10),  ':',
                           char('0' + sec / 10), char('0' + sec % 10)};
        // The array has no terminating null, so the length must be passed.
        return QString::fromLatin1(t, 8);
    }

    qint64 second_ = 0;
    bool was_down_[20] = {};
    std::vector<Line> out_;
};

struct Writer {
    int fd;
    // A failed open is not reported here: fd is then -1 and the first write() in write_all fails.
    explicit Writer(const QString &path)
        : fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600))
    {
    }
    ~Writer() { ::close(fd); }
    bool write_all(const char *p, qint64 n)
    {
        // write() may take fewer bytes than asked, so the loop moves on by what was taken until
        // nothing is left.
        while (n > 0) {
            const ssize_t k = ::write(fd, p, size_t(n));
            if (k <= 0)
                return false;
            p += k;
            n -= k;
        }
        return true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    default_to_offscreen();
    QApplication app(argc, argv);
    print("activity log store, %lld lines, platform %s\n", (long long)LINES,
          qPrintable(platform_name()));

    // ---- appending, memory ----
    const qint64 heap0 = heap_bytes();
    LogStore store;
    Lines source;
    qint64 fed = 0, text_bytes = 0;
    std::vector<Lines::Line> window;
    std::vector<double> first_ns, last_ns;
    const qint64 start0 = monotonic_ns();
    while (fed < LINES) {
        window.clear();
        // Whole seconds are added until the window is full, so it usually runs over: the first 500
        // seconds give 10,000 ping lines plus a DOWN and a recovery line for addresses 0 and 5,
        // 10,004 in all.
        while (qint64(window.size()) < std::min(WINDOW, LINES - fed)) {
            const auto &second = source.next();
            window.insert(window.end(), second.begin(), second.end());
        }
        // Cuts only the last window, so that exactly LINES lines are stored; the divisions by
        // LINES below count on it.
        window.resize(size_t(std::min<qint64>(qint64(window.size()), LINES - fed)));
        // The lines are already made, and their bytes are counted after the clock is read again,
        // so only the append calls are timed.
        const qint64 t0 = thread_cpu_ns();
        for (const Lines::Line &l : window)
            store.append(l.text, l.tag);
        const double ns = double(thread_cpu_ns() - t0) / double(window.size());
        // The first windows from 10 000 lines on, and the last ones.
        if (fed >= WINDOW && int(first_ns.size()) < WINDOWS)
            first_ns.push_back(ns);
        // Windows hold at least WINDOW lines, except perhaps the last, so at most ten start within
        // the final 100,000 lines.
        if (fed >= LINES - WINDOW * WINDOWS)
            last_ns.push_back(ns);
        for (const Lines::Line &l : window)
            text_bytes += l.text.toUtf8().size();
        fed += qint64(window.size());
    }
    // Wall time of the whole loop, making the lines and counting their bytes included, unlike the
    // append figures.
    const double fill_s = double(monotonic_ns() - start0) / 1e9;
    const double store_per_line = double(store.memory_bytes()) / double(LINES);
    // Taken before the view exists, which would add its own copy of the log. The line source and
    // the window buffer are still alive and count in it.
    const double heap_per_line = double(heap_bytes() - heap0) / double(LINES);
    const double old_per_line = double(text_bytes + 9 * LINES) / double(LINES);
    // Figures through number(): std::to_chars, whatever the locale.
    auto fmt = [](double v, int decimals) { return number(v, decimals); };
    print("text %s bytes a line; plain layout (text + 9 B index) %s B/line\n",
          fmt(double(text_bytes) / double(LINES), 1).c_str(), fmt(old_per_line, 1).c_str());
    print("store: %s B/line (its own count), heap grew %s B/line, %lld sealed blocks; "
          "filled in %s s\n",
          fmt(store_per_line, 2).c_str(), fmt(heap_per_line, 2).c_str(),
          (long long)store.sealed_blocks(), fmt(fill_s, 1).c_str());
    const double append_first = *std::min_element(first_ns.begin(), first_ns.end());
    const double append_last = *std::min_element(last_ns.begin(), last_ns.end());
    print("append, CPU ns a line (best of %d windows of %lld lines): from 10 000 lines %s, "
          "before %lld %s\n",
          WINDOWS, (long long)WINDOW, fmt(append_first, 1).c_str(), (long long)LINES,
          fmt(append_last, 1).c_str());

    // ---- export ----
    QTemporaryDir dir;
    double export_s = 1e18, write_s = 1e18;
    qint64 exported = 0;
    for (int round = 0; round < 3; ++round) {
        qint64 t0 = monotonic_ns();
        const QString failed = write_activity_export(store, activity_export_span(store),
                                                     dir.filePath(QStringLiteral("export.txt")));
        if (!failed.isEmpty())
            return 1;
        export_s = std::min(export_s, double(monotonic_ns() - t0) / 1e9);
        // Built between the two timings, so that neither pays for it.
        const QByteArray same = activity_export_bytes(store);
        exported = same.size();
        t0 = monotonic_ns();
        {
            // The inner block closes the file before the clock is read, so close() is part of the
            // time.
            Writer w(dir.filePath(QStringLiteral("write.txt")));
            if (!w.write_all(same.constData(), same.size()))
                return 1;
        }
        write_s = std::min(write_s, double(monotonic_ns() - t0) / 1e9);
        // Both files go after each round, so the next one creates them afresh instead of
        // truncating old ones.
        QFile::remove(dir.filePath(QStringLiteral("export.txt")));
        QFile::remove(dir.filePath(QStringLiteral("write.txt")));
    }
    print("export of %lld bytes: %s s (best of 3), one write() of them %s s\n", (long long)exported,
          fmt(export_s, 3).c_str(), fmt(write_s, 3).c_str());

    // ---- jumping and painting ----
    CompactLogView view;
    {
        // A new source starts again at second 0 and repeats the lines the store was given.
        Lines again;
        QString batch;
        LogTag batch_tag = LogTag::ok;
        for (qint64 n = 0; n < LINES;) {
            for (const Lines::Line &l : again.next()) {
                // When LINES falls inside a second, this drops the rest of it and leaves n above
                // LINES, which ends the outer loop too.
                if (n++ >= LINES)
                    break;
                // One call carries one tag, so neighbouring lines are joined until the tag
                // changes. Second 0 opens with two error lines of address 0, which go out together
                // when the first "Ping OK" arrives.
                if (!batch.isEmpty() && l.tag != batch_tag) {
                    view.append_line(batch, batch_tag);
                    batch.clear();
                }
                batch += l.text;
                batch_tag = l.tag;
            }
        }
        // The last run of lines meets no tag change and has to be sent here.
        view.append_line(batch, batch_tag);
    }
    view.resize(900, 500);
    view.show();
    QApplication::processEvents();
    // A first paint outside the clock, so that one-time costs do not land on the first jump.
    view.grab();
    // A fixed seed gives the same jumps in every execution.
    std::mt19937 rng(15122026);
    std::vector<double> paint_ms;
    for (int j = 0; j < JUMPS; ++j) {
        // Gives 50 to 9,999,949, clear of both ends of the log.
        const int line = int(rng() % unsigned(LINES - 100)) + 50;
        const qint64 t0 = monotonic_ns();
        view.verticalScrollBar()->setValue(line);
        // grab() paints before it returns, so the time covers the scroll and the paint without the
        // event loop.
        view.grab();
        paint_ms.push_back(double(monotonic_ns() - t0) / 1e6);
    }
    // The scroll is done before the clock starts; unlike the jumps, this figure is the paint
    // alone.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    const qint64 t_end = monotonic_ns();
    view.grab();
    const double end_ms = double(monotonic_ns() - t_end) / 1e6;
    const double worst = *std::max_element(paint_ms.begin(), paint_ms.end());
    print("jump to a random line and paint, %d jumps: median %s ms, slowest %s ms "
          "(paint at the end, in the plain tail: %s ms)\n",
          JUMPS, fmt(median(paint_ms), 2).c_str(), fmt(worst, 2).c_str(), fmt(end_ms, 2).c_str());

    print("\n");
    goal_at_most("store bytes per line at 10 M lines", store_per_line, 8, "B");
    goal_at_most("store / plain layout bytes per line at 10 M lines", store_per_line / old_per_line,
                 0.2, "", 3);
    goal_at_most("append CPU time, 10 M lines / 10 k", append_last / append_first, 1.3);
    goal_at_most("slowest jump to a random place and paint", worst, 16, "ms", 1);
    goal_at_most("export / one write() of the same bytes", export_s / write_s, 2);
    return 0;
}
