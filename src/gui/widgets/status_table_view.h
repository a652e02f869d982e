// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The live status table on screen: a table view over StatusTableModel, its
// header the column captions, its cells drawn as the rows of the first tab
// have always looked (Courier 9, the status in bold, each row on the
// background of its status tone, a gap between rows) and the last column,
// "Andamento", drawing the row's timeline strip across the rest of the width.
// It never scrolls itself: it is as tall as its rows, and the page scrolls.
//
// Strip geometry is in the viewport's coordinates; every row's strip has
// the same horizontal extent, so that moments line up down the table.
#include <QPointer>
#include <QTableView>

#include <utility>

#include "core/run/status_table_model.h"

namespace orvalis {

class StatusTableView : public QTableView {
    Q_OBJECT
public:
    explicit StatusTableView(StatusTableModel *model, QWidget *parent = nullptr);

    // The model, or null once it is gone (its owner, the run controller,
    // may go before the view).
    StatusTableModel *table() const { return model_; }

    // Where row `row`'s strip sits, and the part of it that it draws in.
    QRect strip_rect(int row) const;
    QRect strip_area(int row) const;
    // The pixel column of the marker, or -1 when there is none.
    int now_column() const;
    // The buckets [first, end) pixel column `x` of the strips shows.
    std::pair<int, int> buckets_at(int x) const;
    // The tooltip of pixel column `x` of row `row`'s strip; empty where
    // nothing was reached yet or outside the strip.
    QString timeline_tooltip_at(int row, int x) const;

    // Repaints the pixel columns of `row`'s strip showing the buckets the
    // change names, or every strip when the change says `all` (the model's
    // strips_changed).
    void show_timeline_change(int row, const TimelineChange &change);
    // Moves the marker when the active time reached a new pixel column (the
    // model's now_moved).
    void show_timeline_now();

    // The part of the viewport being painted now: the strips draw no
    // further.
    QRect painting() const { return painting_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
                     const QList<int> &roles = QList<int>()) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void fit_to_rows();
    void update_timeline_column();
    int fixed_width() const;
    int rows() const { return model_ ? model_->rowCount() : 0; }

    QPointer<StatusTableModel> model_;
    int row_height_;
    int now_x_ = -1;
    QRect painting_;
};

} // namespace orvalis
