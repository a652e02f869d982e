// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The drawing of one address's row of the run timeline, the strip in the
// live table's "Andamento" column: each pixel column shows the buckets it
// covers in C_OK when every probe there succeeded, in C_ERR when one failed,
// and nothing (the row's own background) where no result stands yet; a thin
// marker shows the active time reached while the run goes on. Hovering a
// column tells its time range and counts.
//
// A strip is given by its drawing area, in the coordinates of the widget it
// is painted on; the marker reaches MARGIN_Y above and below it.
#include <QRect>
#include <QString>

#include <utility>

#include "core/run/timeline.h"

class QPainter;

namespace orvalis {

// The strip's drawing area inside the space it is given: its text inset
// like the table's cells, a little air above and below.
inline constexpr int TIMELINE_MARGIN_X = 5;
inline constexpr int TIMELINE_MARGIN_Y = 2;
QRect timeline_area(const QRect &strip);

// The buckets [first, end) pixel column `x` of `area` shows.
std::pair<int, int> timeline_buckets_at(const QRect &area, int x);
// The pixel column that shows `active_sec`.
int timeline_column_of_time(const RunTimeline &t, const QRect &area, double active_sec);
// The pixel column of the marker, or -1 when there is none.
int timeline_now_column(const RunTimeline &t, const QRect &area);
// The pixel columns [first, second] a change of some buckets of one row
// repaints: one column either side, so that the integer rounding of the
// column-to-bucket mapping never leaves one out. Not for a change of `all`.
std::pair<int, int> timeline_changed_columns(const QRect &area, const TimelineChange &change);
// The rectangle to repaint for the pixel columns [x0, x1] of `area`: the
// full height, as the marker reaches into the margins.
QRect timeline_columns_rect(const QRect &area, int x0, int x1);

// Paints `row` of `t` in `area`, the part within `clip` only.
void paint_timeline(QPainter &p, const RunTimeline &t, int row, const QRect &area,
                    const QRect &clip);

// The tooltip of pixel column `x`; empty outside `area` and where nothing
// was reached yet.
QString timeline_tooltip_at(const RunTimeline &t, int row, const QRect &area, int x);

} // namespace orvalis
