// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/status_table_view.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <array>

#include "gui/palette.h"
#include "gui/tones.h"
#include "gui/widgets/timeline_strip.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

using M = StatusTableModel;

// Width of the text columns in characters, address to time left.
constexpr std::array<int, M::timeline> COLUMN_CHARS{20, 10, 7, 7, 10, 16};

// A column is as wide as its width in characters, or as its caption and one
// space when that is longer: "Ultimo ping" would be clipped in 10, and
// "Falliti" would run into the next caption.
int column_chars(int column)
{
    return std::max(COLUMN_CHARS[size_t(column)], int(M::caption(column).size()) + 1);
}

constexpr int CELL_INSET = 5; // a cell's text from its edges
constexpr int ROW_PADDING = 4; // around a row's cells, inside its background
constexpr int ROW_GAP = 1; // of the page's background above and below a row
constexpr int STRIP_HEIGHT = 14; // the least height a strip asks for
constexpr int STRIP_MIN_WIDTH = 40;
constexpr int STRIP_WIDTH = 240;
constexpr int POINTS = 9;

QFont cell_font(bool bold) { return courier(POINTS, bold); }

// The height of a row's cells, inside its padding: the taller of its two
// fonts, and never less than a strip wants.
int content_height()
{
    return std::max({QFontMetrics(cell_font(false)).height(),
                     QFontMetrics(cell_font(true)).height(), STRIP_HEIGHT});
}

// The left edge of column `column`'s text box in a cell starting at `x`:
// the first column also holds the row's left padding.
int text_left(int column, int x) { return x + (column == 0 ? ROW_PADDING : 0) + CELL_INSET; }

int text_width(int column)
{
    return char_width(cell_font(column == M::status), column_chars(column));
}

// Draws `text` as the table's cells do: plain text, left, vertically in the
// middle of `inner`, clipped at the cell's own edges.
void draw_cell_text(QPainter *p, int column, const QRect &cell, const QRect &inner,
                    const QString &text, const QString &color, bool bold)
{
    if (text.isEmpty())
        return;
    const int left = text_left(column, cell.left());
    const QRect box(left, inner.top(), text_width(column), inner.height());
    p->save();
    p->setClipRect(box.adjusted(-CELL_INSET, 0, CELL_INSET, 0).intersected(cell),
                   Qt::IntersectClip);
    p->setFont(cell_font(bold));
    p->setPen(QColor(color));
    p->drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), text);
    p->restore();
}

// The part of a row's cell its background covers: all but the gaps.
QRect row_band(const QRect &cell) { return cell.adjusted(0, ROW_GAP, 0, -ROW_GAP); }

// The cell the keyboard is on, while the table has the focus: a ring of
// the entries' focus colour and width along the edge of its band.
void draw_focus(QPainter *p, const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    const QRect b = row_band(option.rect);
    const QColor ring(C_INFO);
    const int w = FOCUS_RING_PX;
    p->fillRect(QRect(b.left(), b.top(), b.width(), w), ring);
    p->fillRect(QRect(b.left(), b.bottom() - w + 1, b.width(), w), ring);
    p->fillRect(QRect(b.left(), b.top(), w, b.height()), ring);
    p->fillRect(QRect(b.right() - w + 1, b.top(), w, b.height()), ring);
}

// Tooltips go as plain text: an address is shown as typed.
void show_tip(QHelpEvent *e, QAbstractItemView *view, const QString &text, const QRect &where)
{
    if (text.isEmpty()) {
        QToolTip::hideText();
        e->ignore();
        return;
    }
    QToolTip::showText(e->globalPos(), plain_tooltip_text(text), view->viewport(), where);
}

// The row's background, after the tone of its status.
QColor row_color(const QModelIndex &index)
{
    return QColor(row_background(index.data(M::RowToneRole).value<Tone>()));
}

// The text columns: the row's background, the text in its tone's colour.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QRect band = row_band(option.rect);
        p->fillRect(band, row_color(index));
        draw_cell_text(p, index.column(), option.rect,
                       band.adjusted(0, ROW_PADDING, 0, -ROW_PADDING), index.data().toString(),
                       tone_color(index.data(M::ToneRole).value<Tone>()),
                       index.data(M::BoldRole).toBool());
        draw_focus(p, option);
    }

    bool helpEvent(QHelpEvent *e, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (e->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(e, view, option, index);
        show_tip(e, view, index.data(Qt::ToolTipRole).toString(), option.rect);
        return true;
    }
};

// The timeline column: the row's background and its strip.
class StripDelegate : public QStyledItemDelegate {
public:
    explicit StripDelegate(StatusTableView *view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        p->fillRect(row_band(option.rect), row_color(index));
        const RunTimeline *t = view_->table() ? view_->table()->run_timeline() : nullptr;
        if (t && index.row() < t->rows())
            paint_timeline(*p, *t, index.row(), view_->strip_area(index.row()),
                           view_->painting().intersected(option.rect));
        draw_focus(p, option);
    }

    bool helpEvent(QHelpEvent *e, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (e->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(e, view, option, index);
        // The tip stays while the pointer is within the same pixel column.
        const QRect column(e->pos().x(), option.rect.top(), 1, option.rect.height());
        show_tip(e, view, view_->timeline_tooltip_at(index.row(), e->pos().x()), column);
        return true;
    }

private:
    StatusTableView *view_;
};

// The captions: white bold Courier on HDR_BG, each over its column's text.
class Header : public QHeaderView {
public:
    explicit Header(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(false);
        setSectionsMovable(false);
        setHighlightSections(false);
        setMinimumSectionSize(1);
        setStretchLastSection(true);
        setAccessibleName(QStringLiteral("Intestazione"));
    }

    QSize sizeHint() const override
    {
        return {QHeaderView::sizeHint().width(),
                QFontMetrics(cell_font(true)).height() + 2 * ROW_PADDING};
    }

protected:
    void paintSection(QPainter *p, const QRect &rect, int section) const override
    {
        const QAbstractItemModel *m = model();
        p->fillRect(rect, QColor(HDR_BG));
        // The timeline's caption starts where its strip's drawing does.
        const QRect inner = rect.adjusted(0, ROW_PADDING, 0, -ROW_PADDING);
        if (section == M::timeline) {
            p->save();
            p->setClipRect(rect, Qt::IntersectClip);
            p->setFont(cell_font(true));
            p->setPen(QColor(WHITE));
            p->drawText(inner.adjusted(CELL_INSET, 0, -CELL_INSET, 0),
                        int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                        m->headerData(section, Qt::Horizontal).toString());
            p->restore();
            return;
        }
        draw_cell_text(p, section, rect, inner, m->headerData(section, Qt::Horizontal).toString(),
                       WHITE, true);
    }
};

} // namespace

StatusTableView::StatusTableView(StatusTableModel *model, QWidget *parent)
    : QTableView(parent), model_(model),
      row_height_(content_height() + 2 * ROW_PADDING + 2 * ROW_GAP)
{
    setHorizontalHeader(new Header(this));
    setModel(model);
    setItemDelegate(new CellDelegate(this));
    setItemDelegateForColumn(M::timeline, new StripDelegate(this));
    setAccessibleName(QStringLiteral("Anteprima in tempo reale"));

    // Nothing to select or edit: the table shows, the page scrolls. Tab
    // comes in (not a click, which would only show the ring) and goes on to
    // the next widget; the arrows, Home and End go from cell to cell, and a
    // screen reader reads the cell the keyboard is on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::TabFocus);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The gaps between rows show the page's background.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(BG));
    pal.setColor(QPalette::Window, QColor(BG));
    setPalette(pal);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(row_height_);
    QHeaderView *h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < M::timeline; ++c)
        h->resizeSection(c, text_width(c) + 2 * CELL_INSET + (c == 0 ? ROW_PADDING : 0));

    connect(model, &QAbstractItemModel::modelReset, this, &StatusTableView::fit_to_rows);
    // The strips follow the model's timeline.
    connect(model, &StatusTableModel::strips_changed, this, &StatusTableView::show_timeline_change);
    connect(model, &StatusTableModel::now_moved, this, &StatusTableView::show_timeline_now);
    fit_to_rows();
}

int StatusTableView::fixed_width() const
{
    int w = 0;
    for (int c = 0; c < M::timeline; ++c)
        w += horizontalHeader()->sectionSize(c);
    return w;
}

QSize StatusTableView::sizeHint() const
{
    return {fixed_width() + STRIP_WIDTH + ROW_PADDING,
            horizontalHeader()->sizeHint().height() + rows() * row_height_};
}

QSize StatusTableView::minimumSizeHint() const
{
    return {fixed_width() + STRIP_MIN_WIDTH + ROW_PADDING, sizeHint().height()};
}

void StatusTableView::fit_to_rows()
{
    now_x_ = now_column();
    updateGeometry();
}

QRect StatusTableView::strip_rect(int row) const
{
    if (!model_)
        return {};
    const QRect cell = visualRect(model_->index(row, M::timeline));
    if (!cell.isValid())
        return {};
    // Inside the row's padding, on the right too.
    return row_band(cell).adjusted(0, ROW_PADDING, -ROW_PADDING, -ROW_PADDING);
}

QRect StatusTableView::strip_area(int row) const { return timeline_area(strip_rect(row)); }

int StatusTableView::now_column() const
{
    const RunTimeline *t = model_ ? model_->run_timeline() : nullptr;
    if (!t || rows() == 0)
        return -1;
    return timeline_now_column(*t, strip_area(0));
}

std::pair<int, int> StatusTableView::buckets_at(int x) const
{
    return timeline_buckets_at(strip_area(0), x);
}

QString StatusTableView::timeline_tooltip_at(int row, int x) const
{
    const RunTimeline *t = model_ ? model_->run_timeline() : nullptr;
    if (!t || row < 0 || row >= std::min(rows(), t->rows()))
        return {};
    return orvalis::timeline_tooltip_at(*t, row, strip_area(row), x);
}

void StatusTableView::update_timeline_column()
{
    const int n = rows();
    if (n == 0)
        return;
    const QRect top = visualRect(model_->index(0, M::timeline));
    const QRect bottom = visualRect(model_->index(n - 1, M::timeline));
    viewport()->update(top.united(bottom));
}

void StatusTableView::show_timeline_change(int row, const TimelineChange &change)
{
    if (change.all) {
        update_timeline_column();
        now_x_ = now_column();
    } else if (!change.empty() && row >= 0 && row < rows()) {
        const QRect area = strip_area(row);
        const auto [x0, x1] = timeline_changed_columns(area, change);
        viewport()->update(timeline_columns_rect(area, x0, x1));
    }
}

void StatusTableView::show_timeline_now()
{
    const int x = now_column();
    if (x == now_x_)
        return;
    // Results reached by the new time show along with the marker.
    if (now_x_ < 0 || x < 0) {
        update_timeline_column();
    } else {
        const int x0 = std::min(now_x_, x);
        const int x1 = std::max(now_x_, x);
        const int n = rows();
        viewport()->update(timeline_columns_rect(strip_area(0), x0, x1)
                               .united(timeline_columns_rect(strip_area(n - 1), x0, x1)));
    }
    now_x_ = x;
}

void StatusTableView::dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
                                  const QList<int> &roles)
{
    if (!model_ || !top_left.isValid() || !bottom_right.isValid())
        return QTableView::dataChanged(top_left, bottom_right, roles);
    // Only the cells that changed are painted again; the strip follows the
    // timeline, not the cell's text, so its cell only when the row's
    // background changed.
    int right = bottom_right.column();
    if (right == M::timeline && !roles.isEmpty() && !roles.contains(M::RowToneRole))
        --right;
    if (right >= top_left.column())
        viewport()->update(
            visualRect(top_left).united(visualRect(model_->index(bottom_right.row(), right))));
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent e(this, QAccessibleTableModelChangeEvent::DataChanged);
        e.setFirstRow(top_left.row());
        e.setFirstColumn(top_left.column());
        e.setLastRow(bottom_right.row());
        e.setLastColumn(bottom_right.column());
        QAccessible::updateAccessibility(&e);
    }
#endif
}

void StatusTableView::paintEvent(QPaintEvent *e)
{
    painting_ = e->rect();
    QTableView::paintEvent(e);
    painting_ = viewport()->rect();
}

void StatusTableView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    now_x_ = now_column(); // the strips are painted again at their new width
}

} // namespace orvalis
