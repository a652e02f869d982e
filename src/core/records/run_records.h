// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The records of one monitoring run and the values derived from them.
#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/monitor/run_gate.h"

namespace orvalis {

using TimePoint = QDateTime; // wall clock, local time, millisecond resolution

// One outage of one address.
struct DownEvent {
    TimePoint start;
    std::optional<TimePoint> end; // empty while open
    std::optional<double> duration; // seconds; empty while open
};

// Probe counters and outages of one address.
struct AddressStats {
    qint64 total = 0;
    qint64 failed = 0;
    std::vector<DownEvent> down_events;
    bool in_down = false;
    std::optional<TimePoint> down_start;

    // Opens an outage at t (appends an open DownEvent).
    void open_outage(const TimePoint &t);
    // Closes the open outage at t; returns its duration in seconds.
    double close_outage(const TimePoint &t);

    bool has_issues() const { return !down_events.empty(); }
    // (total - failed) / total * 100, or 0 when nothing was probed.
    double success_rate() const;
    qsizetype interruptions() const { return qsizetype(down_events.size()); }
};

// Address text -> AddressStats, in the order the addresses stand in the form.
class AddressRecords {
public:
    using Entry = std::pair<QString, AddressStats>;

    // Adds a fresh record; returns false (and adds nothing) for a repeated key.
    bool add(const QString &address);
    AddressStats *find(const QString &address);
    const AddressStats *find(const QString &address) const;

    qsizetype size() const { return qsizetype(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    QStringList addresses() const;

private:
    std::vector<Entry> entries_;
};

// At least one address has issues.
bool any_issues(const AddressRecords &records);

// The run's verdict in words: "Problema di connessione" or "Connessione OK".
QString verdict_text(bool issues);

// A copy of a finished run, as the report, the summary and the e-mail use it.
struct RunSnapshot {
    TimePoint start_time;
    TimePoint end_time;
    AddressRecords records;
};

// The state of the current (or last) run. Owned by RunController; written by
// the UI thread except for the AddressStats records, each written by its own worker.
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

// The run's active time at `now`: the time since `start` less `paused_sec`,
// the pauses counted so far.
double active_seconds(const TimePoint &start, const TimePoint &now, double paused_sec);
// The same for a session, less the pause running at `now` too, if any.
double active_seconds(const RunSession &s, const TimePoint &now);

// A copy of `s` as it stands: its times (`fallback` for one not set yet) and
// a copy of every address's record, so the next run may start meanwhile.
RunSnapshot snapshot_of(const RunSession &s, const TimePoint &fallback);

} // namespace orvalis
