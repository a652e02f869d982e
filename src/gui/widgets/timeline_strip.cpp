// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/timeline_strip.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

#include "gui/palette.h"

namespace orvalis {

namespace {

QColor shade_color(TimelineShade s)
{
    switch (s) {
    case TimelineShade::ok:
        return QColor(C_OK);
    case TimelineShade::failed:
        return QColor(C_ERR);
    case TimelineShade::none:
        break;
    }
    return {};
}

} // namespace

QRect timeline_area(const QRect &strip)
{
    // The right and bottom margins go in negated because adjusted moves each edge by its own
    // offset: a 110 x 20 strip gives an area of 100 x 16, inset by 5 and 2.
    return strip.adjusted(TIMELINE_MARGIN_X, TIMELINE_MARGIN_Y, -TIMELINE_MARGIN_X,
                          -TIMELINE_MARGIN_Y);
}

std::pair<int, int> timeline_buckets_at(const QRect &area, int x)
{
    const BucketRange r = timeline_column_buckets(x - area.left(), area.width());
    return {r.first, r.end};
}

int timeline_column_of_time(const RunTimeline &t, const QRect &area, double active_sec)
{
    const int w = std::max(area.width(), 1);
    // The negated test below also catches a NaN, as 0 / 0 gives, which has to be turned away
    // before the conversion to int. With an area 100 wide, f = 0.25 gives offset 25, and f = 1 or
    // more stays on the last column, offset 99.
    const double f = active_sec / t.axis_seconds();
    if (!(f > 0))
        return area.left();
    return area.left() + (f >= 1 ? w - 1 : std::min(w - 1, int(f * w)));
}

int timeline_now_column(const RunTimeline &t, const QRect &area)
{
    return t.running() ? timeline_column_of_time(t, area, t.limit()) : -1;
}

std::pair<int, int> timeline_changed_columns(const QRect &area, const TimelineChange &change)
{
    const qint64 w = area.width();
    // The products are taken in 64 bits so that bucket number times width cannot overflow an int.
    // If there were 200 buckets on 100 pixels, a change of buckets 10 to 11 would give 10 * 100 /
    // 200 = 5 and 12 * 100 / 200 = 6, widened to offsets 4 and 7.
    const qint64 n = RunTimeline::BUCKETS;
    return {area.left() + int(qint64(change.first) * w / n) - 1,
            area.left() + int(qint64(change.last + 1) * w / n) + 1};
}

QRect timeline_columns_rect(const QRect &area, int x0, int x1)
{
    // Changed columns can lie one pixel outside the area, so the result is cut back to it. Both x0
    // and x1 are included, hence the + 1 in the width.
    const QRect full = area.adjusted(0, -TIMELINE_MARGIN_Y, 0, TIMELINE_MARGIN_Y);
    return QRect(x0, full.top(), x1 - x0 + 1, full.height()).intersected(full);
}

void paint_timeline(QPainter &p, const RunTimeline &t, int row, const QRect &area,
                    const QRect &clip)
{
    const QRect drawn = area.intersected(clip);
    if (drawn.width() <= 0)
        return;
    const int top = area.top();
    const int h = area.height();
    // Neighbouring columns of one colour are filled as one rectangle.
    int run_start = drawn.left();
    TimelineShade run_shade = TimelineShade::none;
    // Fills [run_start, end_x) with the colour of the run that ends there; a run of no shade
    // leaves the background showing.
    const auto flush = [&](int end_x) {
        if (run_shade != TimelineShade::none && end_x > run_start)
            p.fillRect(run_start, top, end_x - run_start, h, shade_color(run_shade));
    };
    for (int x = drawn.left(); x <= drawn.right(); ++x) {
        const auto [first, end] = timeline_buckets_at(area, x);
        const TimelineShade s = t.shade(row, first, end);
        if (s != run_shade) {
            flush(x);
            run_start = x;
            run_shade = s;
        }
    }
    // The loop fills a run only when the shade changes, so the last one is still waiting here.
    flush(drawn.right() + 1);

    // Drawn after the fills, or they would cover it.
    const int now_x = timeline_now_column(t, area);
    if (now_x >= drawn.left() && now_x <= drawn.right())
        p.fillRect(now_x, top - TIMELINE_MARGIN_Y, 1, h + 2 * TIMELINE_MARGIN_Y,
                   QColor(LIGHT_TEXT));
}

QString timeline_tooltip_at(const RunTimeline &t, int row, const QRect &area, int x)
{
    if (x < area.left() || x > area.right())
        return {};
    const auto [first, end] = timeline_buckets_at(area, x);
    // Both conditions are needed: a column past the time reached still gets its tooltip if it
    // holds probes, and a column already passed gets one even without any.
    const double start = double(first) * t.bucket_seconds();
    if (start >= t.limit() && t.counts(row, first, end).probes == 0)
        return {};
    return timeline_tooltip(t, row, first, end);
}

} // namespace orvalis
