// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The soak's simulated world: the outage script of a long run, and the
// simulated time the address workers live in.
//
// Every worker keeps its own simulated clock (in whole milliseconds, so a
// week of steps adds up exactly): a probe moves it on by the probe's length
// and a sleep by the sleep's length, and neither waits. Left alone, the
// workers would outrun the UI thread by days and the closures they post
// would pile up in memory, so every EPOCH simulated seconds each worker
// posts a mark through the app's own UI channel (behind its results) and
// waits until the UI thread has worked through every worker's marks up to
// DEPTH epochs back. That bounds what is queued to about
// workers × DEPTH × EPOCH probes and keeps the workers within a few
// simulated minutes of each other, without losing or reordering a result.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/common/ui_channel.h"
#include "core/monitor/worker.h"

namespace orvalis::soak {

// Probes [from_s, to_s) of one address fail; to_s == the run's length
// leaves the outage open when the run ends.
struct Outage {
    int lane;
    qint64 from_s;
    qint64 to_s;
};

// How long a simulated probe takes: an answer from the loopback, and a ping
// that gives up after its one-second wait.
inline constexpr qint64 OK_PROBE_MS = 23;
inline constexpr qint64 FAILED_PROBE_MS = 1000;

// The outages of a run of `duration_s` seconds over `lanes` addresses that
// starts at 20:00, so midnight comes 4 hours in. Needs at least 6 hours and
// 12 addresses. Fixed cases in the first hours: a failure from the very
// first probe, short outages (one of a single probe, two back to back, two
// overlapping on different addresses), a 3-hour one that the short ones
// overlap, one across midnight, one still open at the end; then, for every
// further whole day, two overlapping short ones and one across midnight.
class Script {
public:
    Script(int lanes, qint64 duration_s);

    static constexpr qint64 MIN_DURATION_S = 6 * 3600;
    static constexpr int MIN_LANES = 12;
    static constexpr qint64 MIDNIGHT_OFFSET_S = 4 * 3600;

    int lanes() const { return int(by_lane_.size()); }
    qint64 duration_s() const { return duration_s_; }
    // Every outage of `lane`, in time order, none overlapping another.
    const std::vector<Outage> &outages(int lane) const { return by_lane_[size_t(lane)]; }
    qsizetype outage_count() const;

private:
    void add(int lane, qint64 from_s, qint64 to_s);

    qint64 duration_s_;
    std::vector<std::vector<Outage>> by_lane_;
};

// The clocks and the probe the app's seams get, and the pacing described
// above. `on_progress` runs on the UI thread after each mark with the
// probes the UI thread has shown so far and the simulated second every
// worker's results have reached there.
class SimWorld {
public:
    static constexpr qint64 EPOCH_S = 60;
    static constexpr qint64 DEPTH = 4;

    SimWorld(const Script &script, QStringList addresses, QDateTime base);

    WorkerClock clock();
    ProbeFn probe();
    // The UI thread's clock: as far as the furthest worker has got.
    QDateTime ui_now() const;

    void attach(std::shared_ptr<UiChannel> ui) { ui_ = std::move(ui); }
    std::function<void(qint64 probes_shown, qint64 all_reached_s)> on_progress;

private:
    struct Lane {
        std::atomic<qint64> ms{0}; // its simulated time since the start
        size_t next_outage = 0; // its worker's own
        qint64 shown_s = 0; // UI thread's: results shown up to here
    };

    Lane *lane_of_thread() const;
    bool probe_at(const QString &address);
    void mark_shown(int lane, qint64 s); // UI thread

    const Script &script_;
    QStringList addresses_;
    QHash<QString, int> lane_index_;
    QDateTime base_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::shared_ptr<UiChannel> ui_;

    std::mutex m_;
    std::condition_variable shown_cv_;
    qint64 all_shown_s_ = 0; // under m_
};

} // namespace orvalis::soak
