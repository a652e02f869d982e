// SPDX-License-Identifier: GPL-3.0-or-later

#include "soak_sim.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvalis::soak {

namespace {

// The lane of the worker running on this thread, known from its first
// probe on. Before that its clock reads the start.
thread_local void *t_lane = nullptr;

} // namespace

Script::Script(int lanes, qint64 duration_s) : duration_s_(duration_s), by_lane_(size_t(lanes))
{
    if (lanes < MIN_LANES || duration_s < MIN_DURATION_S)
        throw std::invalid_argument("the soak needs at least 12 addresses and 6 hours");
    const qint64 D = duration_s;
    const qint64 midnight = MIDNIGHT_OFFSET_S;

    add(6, 0, 4); // from the first probe on
    add(0, 600, 603); // three probes
    add(0, 1200, 1201); // a single probe
    add(7, 7000, 7003); // two back to back, one answer between them
    add(7, 7004, 7006);
    add(1, 1800, 1800 + 3 * 3600); // 3 hours, 20:30 to 23:30
    add(4, 5000, 5005); // two overlapping each other, inside the 3 hours
    add(5, 5002, 5010);
    add(2, midnight - 10, midnight + 20); // 23:59:50 to 00:00:20
    add(3, D - 90, D); // still open at the end

    for (qint64 day = 1; (day + 1) * 86400 <= D; ++day) {
        const qint64 at = day * 86400 + 3600 * (day % 5 + 1);
        add(int((8 + day) % lanes), at, at + day % 7 + 2);
        add(int((9 + day) % lanes), at + 1, at + 5);
        const qint64 next_midnight = midnight + day * 86400;
        add(int((10 + day) % lanes), next_midnight - 5, next_midnight + 5);
    }
}

void Script::add(int lane, qint64 from_s, qint64 to_s)
{
    // Outages that would touch another of the same address or leave the run
    // are left out: each must stay one outage of its own.
    if (lane < 0 || lane >= lanes() || from_s < 0 || to_s > duration_s_ || from_s >= to_s)
        return;
    auto &v = by_lane_[size_t(lane)];
    for (const Outage &o : v)
        if (from_s <= o.to_s && o.from_s <= to_s)
            return;
    v.push_back(Outage{lane, from_s, to_s});
    std::sort(v.begin(), v.end(),
              [](const Outage &a, const Outage &b) { return a.from_s < b.from_s; });
}

qsizetype Script::outage_count() const
{
    qsizetype n = 0;
    for (const auto &v : by_lane_)
        n += qsizetype(v.size());
    return n;
}

SimWorld::SimWorld(const Script &script, QStringList addresses, QDateTime base)
    : script_(script), addresses_(std::move(addresses)), base_(std::move(base))
{
    for (int i = 0; i < addresses_.size(); ++i) {
        lane_index_.insert(addresses_[i], i);
        lanes_.push_back(std::make_unique<Lane>());
    }
}

SimWorld::Lane *SimWorld::lane_of_thread() const { return static_cast<Lane *>(t_lane); }

WorkerClock SimWorld::clock()
{
    WorkerClock c;
    c.wall_now = [this] {
        const Lane *l = lane_of_thread();
        return base_.addMSecs(l ? l->ms.load(std::memory_order_relaxed) : 0);
    };
    c.mono_now = [this] {
        const Lane *l = lane_of_thread();
        return double(l ? l->ms.load(std::memory_order_relaxed) : 0) / 1000.0;
    };
    c.sleep_for = [this](double sec) {
        if (Lane *l = lane_of_thread(); l && sec > 0)
            l->ms.fetch_add(std::llround(sec * 1000.0), std::memory_order_relaxed);
    };
    return c;
}

ProbeFn SimWorld::probe()
{
    return [this](const QString &address) { return probe_at(address); };
}

QDateTime SimWorld::ui_now() const
{
    qint64 ms = 0;
    for (const auto &l : lanes_)
        ms = std::max(ms, l->ms.load(std::memory_order_relaxed));
    return base_.addMSecs(ms);
}

bool SimWorld::probe_at(const QString &address)
{
    const int lane = lane_index_.value(address, -1);
    if (lane < 0)
        return false;
    Lane &l = *lanes_[size_t(lane)];
    t_lane = &l;
    const qint64 ms = l.ms.load(std::memory_order_relaxed);
    const qint64 s = ms / 1000;

    if (s > 0 && s % EPOCH_S == 0 && ms % 1000 == 0 && ui_) {
        // Behind this worker's results so far: everything before second s.
        ui_->post([this, lane, s] { mark_shown(lane, s); });
        std::unique_lock lock(m_);
        shown_cv_.wait(lock, [&] { return all_shown_s_ >= s - DEPTH * EPOCH_S; });
    }

    const auto &outages = script_.outages(lane);
    while (l.next_outage < outages.size() && outages[l.next_outage].to_s <= s)
        ++l.next_outage;
    const bool fails = l.next_outage < outages.size() && outages[l.next_outage].from_s <= s;
    l.ms.store(ms + (fails ? FAILED_PROBE_MS : OK_PROBE_MS), std::memory_order_relaxed);
    return !fails;
}

void SimWorld::mark_shown(int lane, qint64 s)
{
    lanes_[size_t(lane)]->shown_s = s;
    qint64 all = s;
    qint64 probes = 0;
    for (const auto &l : lanes_) {
        all = std::min(all, l->shown_s);
        probes += l->shown_s; // one probe a second, every second before the mark
    }
    {
        std::lock_guard lock(m_);
        all_shown_s_ = all;
    }
    shown_cv_.notify_all();
    if (on_progress)
        on_progress(probes, all);
}

} // namespace orvalis::soak
