// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/records/run_records.h"
#include "core/common/text_format.h"

namespace orvalis {

// Records outages and probe counters per address and derives the figures reports show from them.
// An outage lives as the last element of down_events: open_outage appends it without an end,
// close_outage fills in its end and duration, so the calls must alternate. One recorded outage,
// open or closed, is enough for any_issues to report a problem.
void AddressStats::open_outage(const TimePoint &t)
{
    in_down = true;
    down_start = t;
    down_events.push_back(DownEvent{t, std::nullopt, std::nullopt});
}

double AddressStats::close_outage(const TimePoint &t)
{
    const double d = seconds_between(down_start.value_or(t), t);
    if (!down_events.empty()) {
        down_events.back().end = t;
        down_events.back().duration = d;
    }
    in_down = false;
    return d;
}

double AddressStats::success_rate() const
{
    // Guards the division; 200 probes with 3 failed give 98.5.
    if (total <= 0)
        return 0.0;
    return double(total - failed) / double(total) * 100.0;
}

bool AddressRecords::add(const QString &address)
{
    if (find(address))
        return false;
    // Growing the vector can move its entries, so a pointer obtained from find() must not be kept
    // across add().
    entries_.emplace_back(address, AddressStats{});
    return true;
}

AddressStats *AddressRecords::find(const QString &address)
{
    for (auto &e : entries_)
        if (e.first == address)
            return &e.second;
    return nullptr;
}

const AddressStats *AddressRecords::find(const QString &address) const
{
    return const_cast<AddressRecords *>(this)->find(address);
}

QStringList AddressRecords::addresses() const
{
    QStringList out;
    for (const auto &e : entries_)
        out << e.first;
    return out;
}

bool any_issues(const AddressRecords &records)
{
    for (const auto &e : records)
        if (e.second.has_issues())
            return true;
    return false;
}

QString verdict_text(bool issues)
{
    return issues ? QStringLiteral("Problema di connessione") : QStringLiteral("Connessione OK");
}

double active_seconds(const TimePoint &start, const TimePoint &now, double paused_sec)
{
    return seconds_between(start, now) - paused_sec;
}

} // namespace orvalis
