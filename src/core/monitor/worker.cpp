// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/monitor/worker.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "core/common/text_format.h"

namespace orvalis {

WorkerClock WorkerClock::system()
{
    WorkerClock c;
    c.wall_now = [] { return QDateTime::currentDateTime(); };
    c.mono_now = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    // At least as long as asked. Windows rounds a sleep down (to whole
    // milliseconds, and under one to nothing), so a wait between probes
    // could end early there and fit one probe more into a run than
    // elsewhere: what is left is slept again, in whole milliseconds so that
    // it is never spun away.
    c.sleep_for = [](double sec) {
        using namespace std::chrono;
        if (!(sec > 0))
            return;
        const auto asked = ceil<steady_clock::duration>(duration<double>(sec));
        const auto until = steady_clock::now() + asked;
        std::this_thread::sleep_for(asked);
        for (auto now = steady_clock::now(); now < until; now = steady_clock::now())
            std::this_thread::sleep_for(ceil<milliseconds>(until - now));
    };
    return c;
}

// Whole seconds the remaining-time column can show: 13 digits of minutes
// fill its 16 characters.
static constexpr double max_shown_seconds = 9999999999999.0 * 60.0 + 59.0;

QString remaining_text(double remaining_sec)
{
    // NaN and negatives show as 00:00; more than the column holds is clamped.
    double whole = (remaining_sec > 0) ? std::trunc(remaining_sec) : 0.0;
    if (whole > max_shown_seconds)
        whole = max_shown_seconds;
    const auto secs = static_cast<qint64>(whole);
    return QStringLiteral("%1:%2")
        .arg(secs / 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

void run_address_worker(const QString &address, double duration_min, AddressStats &record,
                        const WorkerRun &run, const WorkerClock &clock, const ProbeFn &probe,
                        WorkerSink &sink)
{
    const double duration_sec = duration_min * 60.0;
    const QString tag = QStringLiteral("[%1] ").arg(address);
    sink.log_line(QStringLiteral("=== Avvio monitoraggio su %1 ===").arg(address), LogTag::header);

    while (run.running.load()) {
        run.gate.wait(run.running);
        if (!run.running.load())
            break;
        const double elapsed = active_seconds(run.start_time, clock.wall_now(),
                                              run.total_paused_sec.load());
        if (elapsed >= duration_sec)
            break;

        const double t0 = clock.mono_now();
        const bool ok = probe(address);
        const TimePoint now = clock.wall_now();

        record.total += 1;
        const auto result = [&](bool up) {
            return ProbeResult{address,
                               up,
                               record.total,
                               record.failed,
                               now,
                               elapsed,
                               std::max(0.0, duration_sec - elapsed)};
        };

        if (ok) {
            if (record.in_down) {
                const double down = record.close_outage(now);
                sink.log_line(tag
                                  + QStringLiteral("Connessione ripristinata (down durato %1s)")
                                        .arg(fmt_fixed(down, 1)),
                              LogTag::ok);
            }
            sink.probe_and_log(result(true), tag + QStringLiteral("Ping OK"), LogTag::ok);
        } else {
            record.failed += 1;
            if (!record.in_down) {
                record.open_outage(now);
                sink.log_line(
                    tag + QStringLiteral("!!! DOWN rilevato alle %1 !!!").arg(full_stamp(now)),
                    LogTag::error);
            }
            sink.probe_and_log(result(false), tag + QStringLiteral("Ping FALLITO"), LogTag::error);
        }

        const double rest = 1.0 - (clock.mono_now() - t0);
        if (rest > 0)
            clock.sleep_for(rest);
    }

    if (record.in_down && !record.down_events.empty())
        record.close_outage(clock.wall_now());
}

} // namespace orvalis
