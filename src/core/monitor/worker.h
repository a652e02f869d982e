// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The loop of one address worker, independent of widgets and of the real
// clock and probe so that it can be driven by tests.
#include <QString>

#include <atomic>
#include <functional>

#include "core/log/log_tag.h"
#include "core/monitor/run_gate.h"
#include "core/records/run_records.h"

namespace orvalis {

// Time as the worker sees it.
struct WorkerClock {
    std::function<TimePoint()> wall_now; // local wall clock
    std::function<double()> mono_now; // monotonic, seconds
    std::function<void(double)> sleep_for; // at least this long, seconds
    static WorkerClock system();
};

using ProbeFn = std::function<bool(const QString &address)>;

// The outcome of one probe of one address, with the address's counters
// after it. How it looks on screen is the window's business.
struct ProbeResult {
    QString address;
    bool up = false;
    qint64 total = 0; // probes so far
    qint64 failed = 0; // failed probes so far
    TimePoint at; // wall clock when the answer came
    double sent_at = 0; // the run's active time when the probe was sent, seconds
    double remaining_sec = 0; // active time left when the probe was sent, seconds
};

// Receives the worker's visible effects, on the worker thread. The app's
// implementation posts each call as one closure to the UI thread.
class WorkerSink {
public:
    virtual ~WorkerSink() = default;
    // A closure that writes one log line.
    virtual void log_line(const QString &message, LogTag tag) = 0;
    // One closure: the probe's result first, then its log line.
    virtual void probe_and_log(const ProbeResult &result, const QString &message, LogTag tag) = 0;
};

// What a worker shares with the rest of the run.
struct WorkerRun {
    const std::atomic<bool> &running;
    RunGate &gate;
    TimePoint start_time;
    const std::atomic<double> &total_paused_sec;
};

// Probes `address` about once per second until the run's active time reaches
// `duration_min` minutes or the run stops; keeps `record` up to date.
void run_address_worker(const QString &address, double duration_min, AddressStats &record,
                        const WorkerRun &run, const WorkerClock &clock, const ProbeFn &probe,
                        WorkerSink &sink);

// "MM:SS" for the time left (minutes at least two digits, no upper limit);
// huge values are clamped, never wrapped.
QString remaining_text(double remaining_sec);

} // namespace orvalis
