// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The state changes of a run, made on the UI thread, and the watcher that
// waits for a run's workers.
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/records/run_records.h"

namespace orvalis {

// ---- state changes of a run (UI thread) ----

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
