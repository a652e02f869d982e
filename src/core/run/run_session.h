// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The state of the current (or last) run, the run controller's own: only
// the controller (run_controller.cpp) and this unit's test include this
// header; everyone else reads a run through RunController::progress(). Its
// changes are made on the controller's thread; a watcher waits for a run's
// workers.
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/monitor/run_gate.h"
#include "core/records/run_records.h"
#include "core/run/timeline.h"

namespace orvalis {

// The state of the current (or last) run. Written on the controller's thread
// except for the AddressStats records, each written by its own worker.
struct RunSession {
    std::atomic<bool> running{false};
    bool paused = false;
    // The worker threads of the current run, in start order. The completion
    // watcher takes them over and joins them.
    std::shared_ptr<std::vector<std::thread>> worker_threads =
        std::make_shared<std::vector<std::thread>>();
    std::shared_ptr<AddressRecords> records = std::make_shared<AddressRecords>();
    std::optional<TimePoint> start_time;
    std::optional<TimePoint> end_time;
    RunGate gate; // starts open
    std::atomic<double> paused_sec{0.0};
    std::optional<TimePoint> pause_start;
};

// The run's active time at `now`: the time since its start less the pauses,
// the one going on at `now` too, if any.
double active_seconds(const RunSession &s, const TimePoint &now);

// A copy of `s` as it stands: its times (`fallback` for one not set yet) and
// a copy of every address's record, so the next run may start meanwhile.
RunSnapshot snapshot_of(const RunSession &s, const TimePoint &fallback);

// The pause that ends at `now` (on resume or stop), as the timeline records
// it; empty when the run is not paused.
std::optional<TimelinePause> ending_pause(const RunSession &s, const TimePoint &now);

// ---- state changes of a run (the controller's thread) ----

// Resets the run state for a new run over `addresses` starting at `now`;
// `end_time` is kept. Every field is in place before any worker starts.
void begin_run(RunSession &s, const QStringList &addresses, const TimePoint &now);
// Pause half of the pause button: paused, pause start recorded, gate closed.
void pause_run(RunSession &s, const TimePoint &now);
// Resume half: the pause is counted, then the gate opens.
void resume_run(RunSession &s, const TimePoint &now);
// Stop: a running pause is counted, running cleared, then the gate opens.
void stop_run(RunSession &s, const TimePoint &now);

// Starts a detached watcher thread that joins `threads` in order and then
// calls `done` (on the watcher thread).
void watch_workers(std::shared_ptr<std::vector<std::thread>> threads, std::function<void()> done);

} // namespace orvalis
