// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/run/timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/text_format.h"

namespace orvalis {

namespace {

// Turns probe results into a fixed number of buckets per row, then answers what a strip, a tooltip
// or a summary shows for a stretch of active time. add_probe and set_now feed it: both may first
// fold the buckets to fit a full open axis, and both raise limit_, beyond which standing results
// stay blank. Outages are tracked beside the buckets in unrounded seconds, so folding does not
// blur them. Pauses matter only when active time is converted to wall clock, and finish closes the
// outages still open.
quint32 saturating_add(quint32 a, quint32 b)
{
    const quint32 room = std::numeric_limits<quint32>::max() - a;
    return b > room ? std::numeric_limits<quint32>::max() : a + b;
}

bool drawn_to_scale(double duration_sec)
{
    return std::isfinite(duration_sec) && duration_sec > 0
           && duration_sec <= RunTimeline::LONGEST_FIXED_AXIS_SEC;
}

} // namespace

// The initialisers rely on the members' declaration order: rows_ and open_ come before the fields
// computed from them. A 3600 s run gets buckets of about 3.52 s; an open axis starts with 64 /
// 1024 = 0.0625 s.
RunTimeline::RunTimeline(int rows, double duration_sec, const QDateTime &start)
    : rows_(std::max(rows, 0)), open_(!drawn_to_scale(duration_sec)),
      bucket_sec_((open_ ? FIRST_OPEN_AXIS_SEC : duration_sec) / BUCKETS), start_(start),
      buckets_(size_t(rows_) * BUCKETS), states_(size_t(rows_))
{
}

int RunTimeline::bucket_of(double active_sec) const
{
    if (!(active_sec > 0)) // negatives and NaN
        return 0;
    const double b = std::floor(active_sec / bucket_sec_);
    // The bound is checked while the value is still a double, since converting a huge or infinite
    // one to int is undefined.
    return b >= BUCKETS ? BUCKETS - 1 : int(b);
}

void RunTimeline::fold()
{
    for (int r = 0; r < rows_; ++r) {
        for (int i = 0; i < BUCKETS / 2; ++i) {
            // Copies, because the result is written into the same array: for i = 0 the target is
            // the very bucket read as a. Going upwards, the target i never passes the pairs still
            // to be read.
            const TimelineBucket a = at(r, 2 * i);
            const TimelineBucket b = at(r, 2 * i + 1);
            at(r, i) = TimelineBucket{saturating_add(a.probes, b.probes),
                                      saturating_add(a.failed, b.failed),
                                      quint8(a.cover | b.cover)};
        }
        for (int i = BUCKETS / 2; i < BUCKETS; ++i)
            at(r, i) = TimelineBucket{};
    }
    bucket_sec_ *= 2;
}

bool RunTimeline::fold_to_hold(double active_sec)
{
    // An infinite time would keep the loop below from ending. A fixed axis does not grow;
    // bucket_of clamps later times into its last bucket.
    if (!open_ || !std::isfinite(active_sec))
        return false;
    bool folded = false;
    // The axis excludes its end, so a time equal to it already needs a fold. A time of 200 s on a
    // 64 s axis takes two folds, to 128 and then 256.
    while (active_sec >= axis_seconds()) {
        fold();
        folded = true;
    }
    return folded;
}

TimelineChange RunTimeline::add_probe(int row, double active_sec, bool ok)
{
    if (row < 0 || row >= rows_)
        return {};
    // Folding must come before bucket_of, since it changes the bucket width and with it every
    // bucket number.
    const bool folded = fold_to_hold(active_sec);
    const int first = bucket_of(active_sec);
    TimelineBucket &b = at(row, first);
    b.probes = saturating_add(b.probes, 1);
    if (!ok)
        b.failed = saturating_add(b.failed, 1);

    // The result stands until the next probe: every bucket the following
    // second touches is covered, up to the end of the axis.
    const double span_end = std::min(active_sec + PROBE_SPAN_SEC, axis_seconds());
    int last = first;
    // Rounding up and subtracting one leaves out a bucket that merely begins where the span ends.
    // With 0.0625 s buckets, a probe at 10 s covers 160 to 175, which is 16 buckets.
    if (span_end > active_sec)
        last = std::max(first, std::min(BUCKETS - 1, int(std::ceil(span_end / bucket_sec_)) - 1));
    const quint8 cover = ok ? COVER_OK : COVER_ERR;
    for (int i = first; i <= last; ++i)
        at(row, i).cover |= cover;

    if (std::isfinite(active_sec))
        limit_ = std::max(limit_, active_sec);

    RowState &s = states_[size_t(row)];
    if (!ok) {
        if (!s.down) {
            s.down = true;
            s.down_start = active_sec;
            s.outages.count += 1;
            // A lone failure lasts 0 s, which note_outage does not record as longer than 0, so the
            // first outage's start is set here.
            if (s.outages.count == 1)
                s.outages.longest_start = active_sec;
        }
        s.last_failed = active_sec;
        // The length is updated at each failure, so outages() also reflects an outage still going
        // on. Failures at 5, 6 and 7 s and a success at 8 s give 3 s starting at 5.
        note_outage(s.outages, s.down_start, active_sec);
    } else if (s.down) {
        s.down = false;
        note_outage(s.outages, s.down_start, active_sec);
    }

    if (folded)
        return TimelineChange{0, BUCKETS - 1, true};
    return TimelineChange{first, last, false};
}

void RunTimeline::note_outage(TimelineOutages &o, double start, double end)
{
    const double d = std::max(0.0, end - start);
    // The strict comparison keeps the earliest of several equally long outages.
    if (d > o.longest_sec) {
        o.longest_sec = d;
        o.longest_start = start;
    }
}

TimelineChange RunTimeline::set_now(double active_sec)
{
    if (!running_ || !std::isfinite(active_sec))
        return {};
    const bool folded = fold_to_hold(active_sec);
    limit_ = std::max(limit_, active_sec);
    return folded ? TimelineChange{0, BUCKETS - 1, true} : TimelineChange{};
}

void RunTimeline::add_pause(const TimelinePause &p)
{
    if (p.seconds > 0 && std::isfinite(p.seconds))
        pauses_.push_back(p);
}

void RunTimeline::finish(double active_end)
{
    if (!std::isfinite(active_end))
        active_end = limit_;
    // The end cannot fall before a time already reached, so results already drawn stay within the
    // limit.
    active_end = std::max(active_end, limit_);
    for (RowState &s : states_)
        if (s.down) {
            note_outage(s.outages, s.down_start, active_end);
            s.down = false;
        }
    limit_ = active_end;
    running_ = false;
}

const TimelineBucket &RunTimeline::bucket(int row, int b) const
{
    // Not range-checked, unlike counts and shade: callers must pass a valid row and bucket.
    return buckets_[size_t(row) * BUCKETS + size_t(b)];
}

TimelineCounts RunTimeline::counts(int row, int first, int end) const
{
    TimelineCounts c;
    if (row < 0 || row >= rows_)
        return c;
    for (int i = std::max(first, 0); i < std::min(end, int(BUCKETS)); ++i) {
        c.probes += bucket(row, i).probes;
        c.failed += bucket(row, i).failed;
    }
    return c;
}

TimelineShade RunTimeline::shade(int row, int first, int end) const
{
    if (row < 0 || row >= rows_)
        return TimelineShade::none;
    first = std::max(first, 0);
    end = std::min(end, int(BUCKETS));
    quint32 probes = 0;
    quint32 failed = 0;
    quint8 cover = 0;
    for (int i = first; i < end; ++i) {
        const TimelineBucket &b = bucket(row, i);
        // Only zero or non-zero matters here, so the values are combined with OR, which cannot
        // overflow as a sum could.
        probes |= b.probes;
        failed |= b.failed;
        cover |= b.cover;
    }
    // Probes sent within the range decide; a range between probes takes the
    // result standing over it, but only up to the time reached so far.
    if (probes)
        return failed ? TimelineShade::failed : TimelineShade::ok;
    // Cover is laid ahead of time by add_probe. After a probe at 10 s, bucket 161 starts at
    // 10.0625 s and stays blank until limit_ passes that point.
    if (first >= end || double(first) * bucket_sec_ >= limit_)
        return TimelineShade::none;
    if (cover & COVER_ERR)
        return TimelineShade::failed;
    return (cover & COVER_OK) ? TimelineShade::ok : TimelineShade::none;
}

TimelineOutages RunTimeline::outages(int row) const
{
    if (row < 0 || row >= rows_)
        return {};
    return states_[size_t(row)].outages;
}

QDateTime RunTimeline::wall_at(double active_sec, bool after_pause) const
{
    double paused = 0;
    // With a 30 s pause at active time 60, a time of 60 maps to 60 s after the start when
    // after_pause is false and to 90 s when true; 61 maps to 91 s either way.
    for (const TimelinePause &p : pauses_)
        if (p.active_at < active_sec || (after_pause && p.active_at == active_sec))
            paused += p.seconds;
    return start_.addMSecs(qint64(std::llround((active_sec + paused) * 1000.0)));
}

BucketRange timeline_column_buckets(int column, int width)
{
    const qint64 w = std::max(width, 1);
    const qint64 n = RunTimeline::BUCKETS;
    const qint64 c = std::clamp<qint64>(column, 0, w - 1);
    const auto first = int(c * n / w);
    // At least one bucket per column. At width 300, columns 0 and 1 take [0, 3) and [3, 6); at
    // width 2048, both take [0, 1).
    const auto end = int(std::max<qint64>(first + 1, (c + 1) * n / w));
    return {first, end};
}

TimelineProbes timeline_probes_shown(const RunTimeline &t, int row, BucketRange r)
{
    r.first = std::clamp(r.first, 0, RunTimeline::BUCKETS);
    // Clamped against the already clamped first, so the range cannot be reversed.
    r.end = std::clamp(r.end, r.first, RunTimeline::BUCKETS);
    const TimelineCounts own = t.counts(row, r.first, r.end);
    if (own.probes > 0)
        return {r, own, false};
    const TimelineShade shade = t.shade(row, r.first, r.end);
    if (shade == TimelineShade::none)
        return {r, own, false};
    // The colour comes from a probe at most one probe's span before the
    // range: the latest one whose result is the colour drawn.
    const double from = double(r.first) * t.bucket_seconds() - RunTimeline::PROBE_SPAN_SEC;
    const int reach = from > 0 ? t.bucket_of(from) : 0;
    // Walking backwards finds the latest matching bucket. For a failed shade it needs a failure,
    // for an ok shade at least one success.
    for (int b = r.first - 1; b >= reach; --b) {
        const TimelineBucket &k = t.bucket(row, b);
        const bool matches = shade == TimelineShade::failed ? k.failed > 0 : k.probes > k.failed;
        if (matches)
            return {BucketRange{b, b + 1}, TimelineCounts{k.probes, k.failed}, true};
    }
    return {r, own, false};
}

QString timeline_range_text(const RunTimeline &t, double from, double to)
{
    // The start is read after a pause at that position and the end before one, so a pause at
    // either edge does not widen the range shown.
    const QString a = clock_time(t.wall_at(from, true));
    const QString b = clock_time(t.wall_at(to, false));
    return a == b ? a : a + QChar(0x2013) + b;
}

QString timeline_tooltip(const RunTimeline &t, int row, int first, int end)
{
    const TimelineProbes shown = timeline_probes_shown(t, row, BucketRange{first, end});
    const double bs = t.bucket_seconds();
    const double from = double(shown.range.first) * bs;
    // After the end, the last bucket is cut at the limit, so the tooltip names no time past the
    // run.
    const double to = std::min(double(shown.range.end) * bs,
                               t.running() ? t.axis_seconds() : t.limit());
    return timeline_range_text(t, from, std::max(to, from)) + QLatin1Char('\n')
           + QStringLiteral("%1 falliti su %2")
                 .arg(fmt_count(shown.counts.failed), fmt_count(shown.counts.probes));
}

QString timeline_description(const RunTimeline &t, int row)
{
    const TimelineOutages o = t.outages(row);
    if (o.count == 0)
        return QStringLiteral("0 interruzioni");
    // A pause at the outage's very start counts as over, so the clock shows the moment the run
    // went on.
    const QString longest = QStringLiteral("%1 s dalle %2")
                                .arg(fmt_fixed(o.longest_sec, 1),
                                     clock_time(t.wall_at(o.longest_start, true)));
    if (o.count == 1)
        return QStringLiteral("1 interruzione, di %1").arg(longest);
    return QStringLiteral("%1 interruzioni, la più lunga di %2").arg(fmt_count(o.count), longest);
}

} // namespace orvalis
