// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The records of one monitoring run and the values derived from them.
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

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

// The run's active time at `now`: the time since `start` less `paused_sec`,
// the pauses counted so far.
double active_seconds(const TimePoint &start, const TimePoint &now, double paused_sec);
} // namespace orvalis
