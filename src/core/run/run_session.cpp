// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/run/run_session.h"

#include "core/common/text_format.h"

namespace orvalis {

void begin_run(RunSession &s, const QStringList &addresses, const TimePoint &now)
{
    s.running.store(true);
    s.paused = false;
    s._total_paused_sec.store(0.0);
    s._pause_start.reset();
    s._run_event.open();
    s.worker_threads = std::make_shared<std::vector<std::thread>>();
    s.records = std::make_shared<AddressRecords>();
    s.start_time = now;
    for (const QString &a : addresses)
        s.records->add(a);
}

void pause_run(RunSession &s, const TimePoint &now)
{
    s.paused = true;
    s._pause_start = now;
    s._run_event.close();
}

namespace {

void count_pause(RunSession &s, const TimePoint &now)
{
    if (!s._pause_start)
        return;
    s._total_paused_sec.fetch_add(seconds_between(*s._pause_start, now));
    s._pause_start.reset();
}

} // namespace

void resume_run(RunSession &s, const TimePoint &now)
{
    count_pause(s, now);
    s.paused = false;
    s._run_event.open();
}

void stop_run(RunSession &s, const TimePoint &now)
{
    if (s.paused)
        count_pause(s, now);
    s.paused = false;
    s.running.store(false);
    s._run_event.open();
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
