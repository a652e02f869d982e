// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/run/run_session.h"

#include "core/common/text_format.h"

namespace orvalis {

// Keeps the clock of a run and moves its session between running, paused and stopped. begin_run
// zeroes the pause total, pause_run notes when a pause began, and resume_run or stop_run add its
// length to paused_sec. ending_pause must be read before either of those two, since they clear
// pause_start.
double active_seconds(const RunSession &s, const TimePoint &now)
{
    if (!s.start_time)
        return 0;
    double paused = s.paused_sec.load();
    if (s.pause_start)
        paused += seconds_between(*s.pause_start, now);
    return active_seconds(*s.start_time, now, paused);
}

RunSnapshot snapshot_of(const RunSession &s, const TimePoint &fallback)
{
    return RunSnapshot{s.start_time.value_or(fallback), s.end_time.value_or(fallback), *s.records};
}

std::optional<TimelinePause> ending_pause(const RunSession &s, const TimePoint &now)
{
    if (!s.paused || !s.pause_start || !s.start_time)
        return std::nullopt;
    // paused_sec does not hold the current pause yet, so this is the active time at which the run
    // froze.
    return TimelinePause{active_seconds(*s.start_time, *s.pause_start, s.paused_sec.load()),
                         seconds_between(*s.pause_start, now)};
}

void begin_run(RunSession &s, const QStringList &addresses, const TimePoint &now)
{
    s.running.store(true);
    s.paused = false;
    s.paused_sec.store(0.0);
    s.pause_start.reset();
    s.gate.open();
    // A new vector, not a cleared one: a watcher may still hold the previous run's threads through
    // its own shared_ptr.
    s.worker_threads = std::make_shared<std::vector<std::thread>>();
    s.records = std::make_shared<AddressRecords>();
    s.start_time = now;
    for (const QString &a : addresses)
        s.records->add(a);
}

void pause_run(RunSession &s, const TimePoint &now)
{
    s.paused = true;
    s.pause_start = now;
    s.gate.close();
}

namespace {

void count_pause(RunSession &s, const TimePoint &now)
{
    if (!s.pause_start)
        return;
    // Clearing pause_start right after adding keeps a second call from counting the same pause
    // twice.
    s.paused_sec.fetch_add(seconds_between(*s.pause_start, now));
    s.pause_start.reset();
}

} // namespace

void resume_run(RunSession &s, const TimePoint &now)
{
    count_pause(s, now);
    s.paused = false;
    s.gate.open();
}

void stop_run(RunSession &s, const TimePoint &now)
{
    if (s.paused)
        count_pause(s, now);
    s.paused = false;
    s.running.store(false);
    s.gate.open();
}

void watch_workers(std::shared_ptr<std::vector<std::thread>> threads, std::function<void()> done)
{
    std::thread([threads = std::move(threads), done = std::move(done)] {
        for (auto &t : *threads)
            if (t.joinable())
                t.join();
        done();
    }).detach();
}

} // namespace orvalis
