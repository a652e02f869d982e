// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One address's row of the run timeline, drawn in a row of the live table:
// each pixel column shows the buckets it covers in C_OK when every probe
// there succeeded, in C_ERR when one failed, and nothing (the row's own
// background) where no result stands yet; a thin marker shows the active
// time reached while the run goes on. Hovering a column tells its time range
// and counts.
#include <QWidget>

#include <memory>

#include "core/monitor/timeline.h"

namespace orvalis {

class TimelineStrip : public QWidget {
public:
    TimelineStrip(std::shared_ptr<const RunTimeline> model, int row, const QString &address,
                  QWidget *parent = nullptr);

    int row() const { return row_; }
    // Repaints the pixel columns showing the buckets [first, last], or all
    // of them when the change says so; keeps the accessible description up
    // to date.
    void show_change(const TimelineChange &change);
    // Moves the marker when the active time reached a new pixel column.
    void show_now();
    void refresh_description();

    // The buckets [first, end) pixel column `x` of the strip shows.
    std::pair<int, int> buckets_at(int x) const;
    // The pixel column of the marker, or -1 when there is none.
    int now_column() const;
    // The tooltip of pixel column `x`; empty where nothing was reached yet.
    QString tooltip_at(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    int column_of_time(double active_sec) const;
    void update_columns(int x0, int x1);

    std::shared_ptr<const RunTimeline> model_;
    int row_;
    int now_x_ = -1;
    TimelineOutages described_{-1, 0, 0};
};

} // namespace orvalis
