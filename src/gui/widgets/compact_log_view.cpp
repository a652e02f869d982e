// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/compact_log_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <optional>
#include <utility>

#include "gui/palette.h"
#include "gui/tones.h"
#include "gui/widgets/compact_log_accessible.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

constexpr qreal MARGIN = 4; // space between the area's border and its text
// Lines that arrive one after another (twenty addresses, each once a second)
// are shown together at most this often: each showing repaints the area and
// its scroll bar, which is most of what the window costs during a run.
constexpr int APPENDS_SHOWN_EVERY_MS = 200;
const QColor PLAIN_TEXT(LIGHT_TEXT);

// The log's scroll bar repaints only when what it shows changes. On a long
// log a new line moves its handle by less than a pixel, and the style's
// gradients made each needless repaint one of the costliest things the
// window did during a run.
class LogScrollBar : public QScrollBar {
public:
    explicit LogScrollBar(QWidget *parent = nullptr) : QScrollBar(Qt::Vertical, parent) {}

protected:
    // A change of range is followed by one of value (the view sets both):
    // the look is compared once both are done.
    void sliderChange(SliderChange change) override
    {
        if (change == SliderOrientationChange)
            return QScrollBar::sliderChange(change);
        if (check_posted_)
            return;
        check_posted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                check_posted_ = false;
                if (look() != shown_)
                    update();
            },
            Qt::QueuedConnection);
    }
    void paintEvent(QPaintEvent *e) override
    {
        shown_ = look();
        QScrollBar::paintEvent(e);
    }

private:
    // The handle's box, and whether the arrows at either end can move it.
    struct Look {
        QRect handle;
        bool at_top = false;
        bool at_end = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return {
            style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
    }
    std::optional<Look> shown_; // as last painted
    bool check_posted_ = false;
};

} // namespace

CompactLogView::CompactLogView(QWidget *parent) : QAbstractScrollArea(parent)
{
    install_log_accessibility();
    font_ = courier(9);
    bold_font_ = font_;
    bold_font_.setBold(true);
    row_height_ = std::max(QFontMetricsF(font_).lineSpacing(),
                           QFontMetricsF(bold_font_).lineSpacing());
    setFont(font_);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(DARK_BG));
    pal.setColor(QPalette::Text, QColor(Qt::white)); // the insertion cursor
    setPalette(pal);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false); // paintEvent fills it
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new LogScrollBar(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAccessibleName(tr("Log attività"));
    update_range();
}

CompactLogView::~CompactLogView() = default;

QFont CompactLogView::log_font(std::optional<LogTag> tag) const
{
    return tag && tag_style(*tag).bold ? bold_font_ : font_;
}

QColor CompactLogView::text_color(std::optional<LogTag> tag) const
{
    return tag ? QColor(tag_style(*tag).color) : PLAIN_TEXT;
}

// ---- the text ----

void CompactLogView::append_line(const QString &line, LogTag tag)
{
    const bool cursor_at_end = !has_selection() && cursor_ == end_pos();
    const qsizetype lines_before = store_.line_count();
    if (QAccessible::isActive()) {
        // Told with the showing: one insertion for the lines shown together,
        // and where the caret went, as an editor tells of a paste.
        if (!told_.pending)
            told_ = {true, utf16_.size(), cursor_, anchor_, {}};
        told_.inserted += line;
    }
    store_.append(line, tag);
    utf16_.appended(lines_before, line);
    changed_from_ = std::min(changed_from_, lines_before - 1);
    if (first_screen_ >= lines_before - 1)
        first_screen_ = -1; // the whole log was on the first screen
    if (cursor_at_end)
        cursor_ = anchor_ = end_pos();
    // The first line after a quiet spell is shown at once, later ones with
    // the next showing.
    appends_pending_ = true;
    if (!appends_shown_.isActive()) {
        show_appends();
        // Precise: a coarse timer may fire up to 5 % early, and a showing
        // is never sooner than the interval after the one before.
        appends_shown_.start(APPENDS_SHOWN_EVERY_MS, Qt::PreciseTimer, this);
    }
}

void CompactLogView::show_appends()
{
    if (!appends_pending_)
        return;
    appends_pending_ = false;
    update_range();
    scroll_to_end();
    invalidate();
    if (!told_.pending)
        return;
    const Told told = std::exchange(told_, {});
    if (!QAccessible::isActive())
        return;
    QAccessibleTextInsertEvent inserted(this, int(told.at), told.inserted);
    QAccessible::updateAccessibility(&inserted);
    announce_caret(told.old_cursor, told.old_anchor);
}

void CompactLogView::clear()
{
    show_appends();
    if (QAccessible::isActive() && store_.byte_size() > 0) {
        QAccessibleTextRemoveEvent removed(this, 0, store_.text());
        QAccessible::updateAccessibility(&removed);
    }
    const Pos old_cursor = cursor_, old_anchor = anchor_;
    store_.clear();
    utf16_.clear();
    changed_from_ = 0;
    cursor_ = anchor_ = {};
    first_screen_ = -1;
    update_range();
    invalidate();
    announce_caret(old_cursor, old_anchor);
}

void CompactLogView::insert_text(const QString &s)
{
    replace_text(anchor_, cursor_, s);
    set_cursor(cursor_); // in sight, blinking
}

void CompactLogView::replace_text(Pos a, Pos b, const QString &s)
{
    show_appends();
    a = clamp(a);
    b = clamp(b);
    if (b < a)
        std::swap(a, b);
    const qsizetype from = offset_of(a);
    const qsizetype to = offset_of(b);
    const bool announce = QAccessible::isActive();
    const qsizetype at = announce ? utf16_.offset_of(a) : 0;
    const QString removed = announce ? store_.range(from, to) : QString();
    const Pos old_cursor = cursor_, old_anchor = anchor_;
    const qsizetype cursor_at = offset_of(cursor_), anchor_at = offset_of(anchor_);

    store_.replace(from, to, s);
    utf16_.changed_from(a.line);
    changed_from_ = 0;
    first_screen_ = -1;
    const qsizetype added = s.toUtf8().size();
    auto moved = [&](qsizetype place) {
        return place < from ? place : from + added + std::max<qsizetype>(0, place - to);
    };
    cursor_ = pos_of(moved(cursor_at));
    anchor_ = pos_of(moved(anchor_at));
    update_range();
    invalidate();

    if (!announce)
        return;
    if (!removed.isEmpty() && !s.isEmpty()) {
        QAccessibleTextUpdateEvent changed(this, int(at), removed, s);
        QAccessible::updateAccessibility(&changed);
    } else if (!s.isEmpty()) {
        QAccessibleTextInsertEvent inserted(this, int(at), s);
        QAccessible::updateAccessibility(&inserted);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent gone(this, int(at), removed);
        QAccessible::updateAccessibility(&gone);
    }
    announce_caret(old_cursor, old_anchor);
}

void CompactLogView::erase(int dir)
{
    replace_text(has_selection() ? anchor_ : step(cursor_, dir), cursor_, {});
    set_cursor(cursor_);
}

QString CompactLogView::selected_text() const
{
    return store_.range(offset_of(std::min(anchor_, cursor_)),
                        offset_of(std::max(anchor_, cursor_)));
}

void CompactLogView::select_all() { set_selection({}, end_pos()); }

void CompactLogView::copy() const
{
    if (has_selection())
        QGuiApplication::clipboard()->setText(selected_text());
}

// ---- cursor ----

void CompactLogView::set_cursor(Pos p, bool keep_anchor)
{
    set_selection(keep_anchor ? anchor_ : p, p);
}

void CompactLogView::set_selection(Pos anchor, Pos cursor)
{
    const Pos old_cursor = cursor_, old_anchor = anchor_;
    cursor_ = clamp(cursor);
    anchor_ = clamp(anchor);
    ensure_cursor_visible();
    restart_blink();
    announce_caret(old_cursor, old_anchor);
}

qsizetype CompactLogView::utf16_of(Pos p) const
{
    // The end is where appended lines leave the caret: known without a
    // look at the last block's lines.
    return p == end_pos() ? utf16_.size() : utf16_.offset_of(p);
}

void CompactLogView::announce_caret(Pos old_cursor, Pos old_anchor) const
{
    if (!QAccessible::isActive())
        return;
    auto *self = const_cast<CompactLogView *>(this);
    if (cursor_ != old_cursor) {
        QAccessibleTextCursorEvent moved(self, int(utf16_of(cursor_)));
        QAccessible::updateAccessibility(&moved);
    }
    const bool had_selection = old_anchor != old_cursor;
    if ((had_selection || has_selection()) && (anchor_ != old_anchor || cursor_ != old_cursor)) {
        const qsizetype a = utf16_of(std::min(anchor_, cursor_));
        const qsizetype b = utf16_of(std::max(anchor_, cursor_));
        QAccessibleTextSelectionEvent selected(self, int(a), int(b));
        QAccessible::updateAccessibility(&selected);
    }
}

// ---- layout and scrolling ----

qreal CompactLogView::text_width() const
{
    return std::max<qreal>(1, viewport()->width() - 2 * MARGIN);
}

std::unique_ptr<QTextLayout> CompactLogView::lay_out(qsizetype line) const
{
    auto layout = std::make_unique<QTextLayout>(store_.line(line), log_font(store_.line_tag(line)));
    if (QList<QTextLayout::FormatRange> formats = tag_formats(line); !formats.isEmpty())
        layout->setFormats(formats);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal width = text_width();
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row_height_;
    }
    layout->endLayout();
    return layout;
}

// A line with one tag is drawn in the line's font and pen; a line whose text
// has several gets a colour and weight for each run.
QList<QTextLayout::FormatRange> CompactLogView::tag_formats(qsizetype line) const
{
    const std::vector<LogStore::TagRun> runs = store_.line_runs(line);
    QList<QTextLayout::FormatRange> out;
    if (runs.size() < 2)
        return out;
    int at = 0; // UTF-16 index of the run's start
    for (const LogStore::TagRun &run : runs) {
        QTextLayout::FormatRange r;
        r.start = at;
        r.length = int(store_.range(run.from, run.to).size());
        r.format.setForeground(text_color(run.tag));
        r.format.setFontWeight(log_font(run.tag).weight());
        out.append(r);
        at += r.length;
    }
    return out;
}

void CompactLogView::invalidate()
{
    shown_valid_ = false;
    viewport()->update();
}

// The last line that still fits entirely on a screen that starts at line 0
// (line 0 itself when even that one does not fit).
qsizetype CompactLogView::first_screen_last_line()
{
    if (first_screen_ >= 0)
        return first_screen_;
    const qreal room = viewport()->height() - 2 * MARGIN;
    qreal h = 0;
    qsizetype last = 0;
    for (qsizetype i = 0; i < store_.line_count(); ++i) {
        h += height_of(*lay_out(i));
        if (h > room)
            break;
        last = i;
    }
    first_screen_ = last;
    return last;
}

// The scroll area answers every range change of its bar with a queued call
// that lays out the bars again; one for each appended line would pile up
// behind a long burst. The bars' policies are fixed, so the view's own
// changes of range and value go unsignalled, and the view repaints itself.
void CompactLogView::update_range()
{
    QScrollBar *bar = verticalScrollBar();
    const QSignalBlocker quiet(bar);
    bar->setPageStep(std::max(1, int(viewport()->height() / row_height_)));
    bar->setRange(int(first_screen_last_line()), int(store_.line_count() - 1));
    invalidate();
}

void CompactLogView::scroll_to_end()
{
    QScrollBar *bar = verticalScrollBar();
    const QSignalBlocker quiet(bar);
    bar->setValue(bar->maximum());
    invalidate();
}

void CompactLogView::scrollContentsBy(int, int) { invalidate(); }

// The lines in sight: the scroll bar's line at the bottom and those above it
// up to the top; at the start of the log, the lines from the top down.
const std::vector<CompactLogView::Shown> &CompactLogView::shown()
{
    show_appends();
    return shown_as_last_shown();
}

const std::vector<CompactLogView::Shown> &CompactLogView::shown_as_last_shown()
{
    if (shown_valid_)
        return shown_;
    std::vector<Shown> old;
    old.swap(shown_);
    auto lay_out = [&](qsizetype line) {
        if (line < changed_from_) {
            auto it = std::lower_bound(old.begin(), old.end(), line,
                                       [](const Shown &s, qsizetype l) { return s.line < l; });
            if (it != old.end() && it->line == line)
                return std::move(it->layout);
        }
        return this->lay_out(line);
    };
    const qreal bottom = viewport()->height() - MARGIN;
    const qsizetype last = std::clamp<qsizetype>(verticalScrollBar()->value(), 0,
                                                 store_.line_count() - 1);
    qreal y = bottom;
    for (qsizetype i = last; i >= 0 && (y > 0 || shown_.empty()); --i) { // one line even in no room
        auto layout = lay_out(i);
        const qreal h = height_of(*layout);
        y -= h;
        shown_.push_back({i, y, h, std::move(layout)});
    }
    std::reverse(shown_.begin(), shown_.end());
    if (shown_.front().line == 0 && shown_.front().y > MARGIN) {
        const qreal shift = MARGIN - shown_.front().y;
        for (Shown &s : shown_)
            s.y += shift;
        y = shown_.back().y + shown_.back().h;
        for (qsizetype i = last + 1; i < store_.line_count() && y < bottom; ++i) {
            auto layout = lay_out(i);
            const qreal h = height_of(*layout);
            shown_.push_back({i, y, h, std::move(layout)});
            y += h;
        }
    }
    shown_valid_ = true;
    changed_from_ = store_.line_count();
    return shown_;
}

void CompactLogView::ensure_visible(Pos p)
{
    show_appends();
    QScrollBar *bar = verticalScrollBar();
    if (p.line > bar->value()) {
        bar->setValue(int(p.line));
        return;
    }
    for (const Shown &s : shown())
        if (s.line == p.line && s.y >= 0)
            return;
    // Above the top: bring the line to the top of the area.
    const qreal room = viewport()->height() - 2 * MARGIN;
    qreal h = 0;
    qsizetype bottom_line = p.line;
    for (qsizetype i = p.line; i < store_.line_count(); ++i) {
        h += height_of(*lay_out(i));
        if (h > room)
            break;
        bottom_line = i;
    }
    bar->setValue(int(bottom_line));
}

CompactLogView::Pos CompactLogView::hit(const QPoint &p)
{
    const auto &lines = shown();
    for (const Shown &s : lines) {
        if (p.y() >= s.y + s.h && &s != &lines.back())
            continue;
        const int row = std::clamp(int((p.y() - s.y) / row_height_), 0, s.layout->lineCount() - 1);
        return {s.line, s.layout->lineAt(row).xToCursor(p.x() - MARGIN)};
    }
    return {};
}

QRect CompactLogView::character_rect(Pos p)
{
    p = clamp(p);
    for (const Shown &s : shown()) {
        if (s.line != p.line)
            continue;
        const QTextLine row = s.layout->lineForTextPosition(p.col);
        if (!row.isValid())
            return {};
        const qreal x = row.cursorToX(p.col);
        const Pos next = step(p, +1);
        const qreal w = next.line == p.line && next.col <= row.textStart() + row.textLength()
                            ? row.cursorToX(next.col) - x
                            : QFontMetricsF(font_).averageCharWidth(); // the line end
        return QRectF(MARGIN + x, s.y + row.y(), std::max<qreal>(1, w), row_height_)
            .toAlignedRect();
    }
    return {};
}

// ---- painting ----

void CompactLogView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(DARK_BG));
    const Pos a = std::min(anchor_, cursor_);
    const Pos b = std::max(anchor_, cursor_);
    QTextCharFormat selected;
    selected.setBackground(palette().highlight());
    selected.setForeground(palette().highlightedText());
    for (const Shown &s : shown_as_last_shown()) {
        QList<QTextLayout::FormatRange> selections;
        if (a != b && s.line >= a.line && s.line <= b.line) {
            const int from = s.line == a.line ? a.col : 0;
            const int to = s.line == b.line ? b.col : int(s.layout->text().size());
            selections.append({from, to - from, selected});
        }
        const QPointF at(MARGIN, s.y);
        painter.setPen(text_color(store_.line_tag(s.line)));
        s.layout->draw(&painter, at, selections);
        if (s.line == cursor_.line && caret_on_ && hasFocus()) {
            painter.setPen(palette().color(QPalette::Text));
            s.layout->drawCursor(&painter, at, cursor_.col, 1);
        }
    }
}

void CompactLogView::resizeEvent(QResizeEvent *e)
{
    show_appends();
    QAbstractScrollArea::resizeEvent(e);
    first_screen_ = -1;
    changed_from_ = 0;
    update_range();
    invalidate();
}

// ---- caret ----

void CompactLogView::restart_blink()
{
    caret_on_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    viewport()->update();
}

void CompactLogView::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == appends_shown_.timerId()) {
        if (appends_pending_)
            show_appends(); // and again no sooner than one interval from now
        else
            appends_shown_.stop();
        return;
    }
    if (e->timerId() != blink_.timerId())
        return QAbstractScrollArea::timerEvent(e);
    caret_on_ = !caret_on_;
    viewport()->update();
}

void CompactLogView::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    restart_blink();
}

void CompactLogView::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    restart_blink();
}

// ---- keyboard and mouse ----

void CompactLogView::keyPressEvent(QKeyEvent *e)
{
    if (e == QKeySequence::Copy)
        return copy();
    if (e == QKeySequence::SelectAll)
        return select_all();
    if (e == QKeySequence::Cut) {
        copy();
        return insert_text({});
    }
    if (e == QKeySequence::Paste)
        return insert_text(QGuiApplication::clipboard()->text());
    if (e == QKeySequence::Delete)
        return erase(+1);
    if (e->key() == Qt::Key_Backspace)
        return erase(-1);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return insert_text(QStringLiteral("\n"));
    // Ctrl+Tab belongs to the tabs around the log, not to its text.
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
        && (e->modifiers() & Qt::ControlModifier))
        return QAbstractScrollArea::keyPressEvent(e);

    show_appends();
    const int page = verticalScrollBar()->pageStep();
    const Pos c = cursor_;
    const int end_col = int(store_.line(c.line).size());
    auto line_at = [&](qsizetype line) { return clamp({line, c.col}); };
    struct Move {
        QKeySequence::StandardKey move, select;
        Pos to;
    };
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, step(c, +1)},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, step(c, -1)},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, line_at(c.line + 1)},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, line_at(c.line - 1)},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, line_at(c.line + page)},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
         line_at(c.line - page)},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, {c.line, 0}},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, {c.line, end_col}},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, {c.line, 0}},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, {c.line, end_col}},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, {}},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, end_pos()},
    };
    for (const Move &m : moves) {
        if (e == m.move)
            return set_cursor(m.to);
        if (e == m.select)
            return set_cursor(m.to, true);
    }

    const QString typed = e->text();
    const auto typable = [](QChar ch) { return ch.isPrint() || ch == QLatin1Char('\t'); };
    if (!typed.isEmpty() && std::all_of(typed.begin(), typed.end(), typable))
        return insert_text(typed);
    QAbstractScrollArea::keyPressEvent(e);
}

void CompactLogView::inputMethodEvent(QInputMethodEvent *e)
{
    if (!e->commitString().isEmpty())
        insert_text(e->commitString());
    e->accept();
}

void CompactLogView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(e);
    set_cursor(hit(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void CompactLogView::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint p = e->position().toPoint();
    show_appends();
    QScrollBar *bar = verticalScrollBar();
    if (p.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (p.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    set_cursor(hit(p), true);
}

void CompactLogView::mouseReleaseEvent(QMouseEvent *e)
{
    e->setAccepted(e->button() == Qt::LeftButton);
}

void CompactLogView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Pos p = hit(e->position().toPoint());
    const auto [from, to] = word_at(store_, p);
    set_selection({p.line, from}, {p.line, to});
}

// ---- the ActivityLog of the activity tab ----

CompactActivityLog::CompactActivityLog(QWidget *parent) : view_(new CompactLogView(parent)) {}

CompactActivityLog::~CompactActivityLog()
{
    if (view_ && !view_->parent())
        delete view_.data();
}

void CompactActivityLog::append_line(const QString &line, LogTag tag)
{
    if (view_)
        view_->append_line(line, tag);
}

QString CompactActivityLog::text() const { return view_ ? view_->text() : QString(); }

namespace {

// The stretch of the store, written from its blocks straight to the file.
class StoreExport : public ActivityExport {
public:
    explicit StoreExport(QPointer<CompactLogView> view)
        : view_(std::move(view)),
          span_(view_ ? activity_export_span(view_->store()) : ActivityExportSpan())
    {
    }
    bool empty() const override { return span_.empty(); }
    QString write(const QString &path) const override
    {
        return view_ ? write_activity_export(view_->store(), span_, path)
                     : write_file_atomically(path, QByteArray());
    }

private:
    QPointer<CompactLogView> view_;
    ActivityExportSpan span_;
};

} // namespace

std::unique_ptr<ActivityExport> CompactActivityLog::take_export() const
{
    return std::make_unique<StoreExport>(view_);
}

void CompactActivityLog::clear()
{
    if (view_)
        view_->clear();
}

// An empty last line only ends the one before it; empty lines carry no tag.
int CompactActivityLog::line_count() const
{
    if (!view_)
        return 0;
    const LogStore &s = view_->store();
    const qsizetype last = s.line_count() - 1;
    return int(s.line_start(last) == s.line_end(last) ? last : last + 1);
}

std::optional<LogTag> CompactActivityLog::line_tag(int i) const
{
    if (!view_ || i < 0 || i >= view_->store().line_count())
        return std::nullopt;
    const LogStore &s = view_->store();
    if (s.line_start(i) == s.line_end(i))
        return std::nullopt;
    return s.line_tag(i);
}

std::optional<LogTag> CompactActivityLog::tag_at(int pos) const
{
    if (!view_ || pos < 0)
        return std::nullopt;
    const LogStore &s = view_->store();
    const QString text = s.text();
    if (pos >= text.size())
        return std::nullopt;
    return s.tag_at(text.left(pos).toUtf8().size());
}

} // namespace orvalis
