// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/timeline_strip.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "core/common/palette.h"

namespace orvalis {

namespace {

constexpr int MARGIN_X = 5; // as the table's cells inset their text
constexpr int MARGIN_Y = 2;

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

TimelineStrip::TimelineStrip(std::shared_ptr<const RunTimeline> model, int row,
                             const QString &address, QWidget *parent)
    : QWidget(parent), model_(std::move(model)), row_(row)
{
    // Nothing is filled: where no result stands the row's colour shows.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setContentsMargins(MARGIN_X, MARGIN_Y, MARGIN_X, MARGIN_Y);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Andamento di %1").arg(address));
    refresh_description();
}

QSize TimelineStrip::sizeHint() const { return {240, 14}; }
QSize TimelineStrip::minimumSizeHint() const { return {40, 8}; }

std::pair<int, int> TimelineStrip::buckets_at(int x) const
{
    const BucketRange r = timeline_column_buckets(x - contentsRect().left(),
                                                  contentsRect().width());
    return {r.first, r.end};
}

int TimelineStrip::column_of_time(double active_sec) const
{
    const int w = std::max(contentsRect().width(), 1);
    const double f = active_sec / model_->axis_seconds();
    if (!(f > 0))
        return contentsRect().left();
    return contentsRect().left() + (f >= 1 ? w - 1 : std::min(w - 1, int(f * w)));
}

int TimelineStrip::now_column() const
{
    return model_->running() ? column_of_time(model_->limit()) : -1;
}

void TimelineStrip::update_columns(int x0, int x1)
{
    // The full height: the marker reaches into the margins.
    update(QRect(x0, 0, x1 - x0 + 1, height()).intersected(rect()));
}

void TimelineStrip::show_change(const TimelineChange &change)
{
    if (change.all) {
        update();
        now_x_ = now_column();
    } else if (!change.empty()) {
        // One column either side: integer rounding of the column-to-bucket
        // mapping never leaves one out.
        const qint64 w = contentsRect().width();
        const qint64 n = RunTimeline::BUCKETS;
        const int x0 = contentsRect().left() + int(qint64(change.first) * w / n) - 1;
        const int x1 = contentsRect().left() + int(qint64(change.last + 1) * w / n) + 1;
        update_columns(x0, x1);
    }
    refresh_description();
}

void TimelineStrip::show_now()
{
    const int x = now_column();
    if (x == now_x_)
        return;
    // Results reached by the new time show along with the marker.
    if (now_x_ < 0 || x < 0)
        update();
    else
        update_columns(std::min(now_x_, x), std::max(now_x_, x));
    now_x_ = x;
}

void TimelineStrip::refresh_description()
{
    const TimelineOutages o = model_->outages(row_);
    if (o.count == described_.count && o.longest_sec == described_.longest_sec
        && o.longest_start == described_.longest_start)
        return;
    described_ = o;
    setAccessibleDescription(timeline_description(*model_, row_));
}

QString TimelineStrip::tooltip_at(int x) const
{
    if (!contentsRect().contains(QPoint(x, contentsRect().center().y())))
        return {};
    const auto [first, end] = buckets_at(x);
    const double start = double(first) * model_->bucket_seconds();
    if (start >= model_->limit() && model_->counts(row_, first, end).probes == 0)
        return {};
    return timeline_tooltip(*model_, row_, first, end);
}

bool TimelineStrip::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString text = tooltip_at(help->pos().x());
        if (text.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            // The tip stays while the pointer is within the same column.
            const QRect column(help->pos().x(), 0, 1, height());
            QToolTip::showText(help->globalPos(), text, this, column);
        }
        return true;
    }
    return QWidget::event(e);
}

void TimelineStrip::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    now_x_ = now_column(); // the whole strip is painted again at its new width
}

void TimelineStrip::paintEvent(QPaintEvent *e)
{
    const QRect area = contentsRect().intersected(e->rect());
    if (area.width() <= 0)
        return;
    QPainter p(this);
    const int top = contentsRect().top();
    const int h = contentsRect().height();
    // Neighbouring columns of one colour are filled as one rectangle.
    int run_start = area.left();
    TimelineShade run_shade = TimelineShade::none;
    const auto flush = [&](int end_x) {
        if (run_shade != TimelineShade::none && end_x > run_start)
            p.fillRect(run_start, top, end_x - run_start, h, shade_color(run_shade));
    };
    for (int x = area.left(); x <= area.right(); ++x) {
        const auto [first, end] = buckets_at(x);
        const TimelineShade s = model_->shade(row_, first, end);
        if (s != run_shade) {
            flush(x);
            run_start = x;
            run_shade = s;
        }
    }
    flush(area.right() + 1);

    const int now_x = now_column();
    if (now_x >= area.left() && now_x <= area.right())
        p.fillRect(now_x, top - MARGIN_Y, 1, h + 2 * MARGIN_Y, QColor(LIGHT_TEXT));
}

} // namespace orvalis
