// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The run's timeline: for every address, probe and failure counts in a fixed
// number of time buckets laid over the run's active time (pauses left out),
// the same axis for every address so that moments line up across the live
// table. Memory and the cost of one probe stay the same however long the run
// goes on. Used on the UI thread only.
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

#include "core/records/run_records.h"

namespace orvalis {

struct TimelineBucket {
    quint32 probes = 0; // probes sent within the bucket
    quint32 failed = 0; // of which failed
    quint8 cover = 0; // COVER_OK / COVER_ERR: a result standing over some of it
};

// How a range of buckets is drawn: left blank, as all probes fine, or as a
// failure.
enum class TimelineShade { none, ok, failed };

// The buckets [first, last] of one row changed, or every bucket of every row
// (`all`, after the axis changed its scale).
struct TimelineChange {
    int first = 0;
    int last = -1;
    bool all = false;
    bool empty() const { return !all && last < first; }
};

struct TimelineCounts {
    qint64 probes = 0;
    qint64 failed = 0;
};

// The outages of one address as the timeline saw them, in active seconds:
// from the first failed probe to the next successful one (or the end).
struct TimelineOutages {
    int count = 0;
    double longest_sec = 0;
    double longest_start = 0; // active time its first failed probe was sent at
};

// A pause of the run: where it falls in active time and how long it lasted.
struct TimelinePause {
    double active_at = 0;
    double seconds = 0;
};

class RunTimeline {
public:
    static constexpr int BUCKETS = 1024;
    // A probe's result stands for the second until the next probe.
    static constexpr double PROBE_SPAN_SEC = 1.0;
    // Longer durations (and non-finite or non-positive ones) are not drawn to
    // scale: the axis then covers the active time so far, starting at
    // FIRST_OPEN_AXIS_SEC and doubling, buckets folded in pairs, as it fills.
    static constexpr double LONGEST_FIXED_AXIS_SEC = 24.0 * 3600.0;
    static constexpr double FIRST_OPEN_AXIS_SEC = 64.0;
    static constexpr quint8 COVER_OK = 1;
    static constexpr quint8 COVER_ERR = 2;

    RunTimeline(int rows, double duration_sec, const QDateTime &start);

    int rows() const { return rows_; }
    bool open_axis() const { return open_; }
    double bucket_seconds() const { return bucket_sec_; }
    double axis_seconds() const { return bucket_sec_ * BUCKETS; }
    // The bucket holding `active_sec`, clamped to the axis.
    int bucket_of(double active_sec) const;

    // A probe of `row` sent at `active_sec`.
    TimelineChange add_probe(int row, double active_sec, bool ok);
    // The run's active time now; raises the limit of what is drawn.
    TimelineChange set_now(double active_sec);
    void add_pause(const TimelinePause &p);
    // The run ended at `active_end`: open outages close there and nothing
    // past it is drawn.
    void finish(double active_end);
    bool running() const { return running_; }
    // Results are drawn up to here: the run's active time now, or its end.
    double limit() const { return limit_; }

    const TimelineBucket &bucket(int row, int b) const;
    // Counts of the buckets [first, end) of `row`.
    TimelineCounts counts(int row, int first, int end) const;
    TimelineShade shade(int row, int first, int end) const;
    TimelineOutages outages(int row) const;
    // The wall clock at `active_sec`; at a pause's position, the moment it
    // began (`after_pause` false) or ended.
    QDateTime wall_at(double active_sec, bool after_pause) const;

private:
    struct RowState {
        bool down = false;
        double down_start = 0;
        double last_failed = 0;
        TimelineOutages outages;
    };
    TimelineBucket &at(int row, int b) { return buckets_[size_t(row) * BUCKETS + size_t(b)]; }
    void fold();
    bool fold_to_hold(double active_sec);
    static void note_outage(TimelineOutages &o, double start, double end);

    int rows_;
    bool open_;
    double bucket_sec_;
    QDateTime start_;
    bool running_ = true;
    double limit_ = 0;
    std::vector<TimelineBucket> buckets_;
    std::vector<RowState> states_;
    std::vector<TimelinePause> pauses_; // one per pause the user makes
};

// A range of buckets [first, end).
struct BucketRange {
    int first = 0;
    int end = 0;
    bool operator==(const BucketRange &o) const { return first == o.first && end == o.end; }
};

// The buckets pixel column `column` of a strip `width` columns wide draws
// (columns outside the strip are taken as its first or last). Narrower than
// the axis, the columns share the buckets out without gap or overlap; wider,
// neighbouring columns draw the same bucket.
BucketRange timeline_column_buckets(int column, int width);

// The probes a range of buckets stands for on the strip: the ones sent in
// it, or, where none was (a short run drawn wide), the ones whose result
// stands over it and gives it its colour. Empty (`counts.probes` 0, `range`
// the one asked about) where the range shows no result.
struct TimelineProbes {
    BucketRange range;
    TimelineCounts counts;
    bool standing = false; // sent before the range, their result lasting into it
};
TimelineProbes timeline_probes_shown(const RunTimeline &t, int row, BucketRange r);

// "HH:MM:SS–HH:MM:SS" for the active time [from, to); one "HH:MM:SS" when
// both ends fall in the same second.
QString timeline_range_text(const RunTimeline &t, double from, double to);
// The tooltip of the buckets [first, end) of `row`: the time range and
// "{failed} falliti su {total}" of the probes drawn there
// (timeline_probes_shown).
QString timeline_tooltip(const RunTimeline &t, int row, int first, int end);
// The gist of `row` for a screen reader: "{n} interruzioni" and the longest.
QString timeline_description(const RunTimeline &t, int row);

} // namespace orvalis

// Changes travel in signals (StatusTableModel::strips_changed).
Q_DECLARE_METATYPE(orvalis::TimelineChange)
