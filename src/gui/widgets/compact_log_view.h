// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The activity log's text area: an editable, word-wrapped view over a
// LogStore that lays out and paints only the lines in sight.
//
// Scrolling is by whole lines: the scroll bar's value is the line shown at
// the bottom of the area, so its maximum (the last line) is the end of the
// log and needs no layout to reach; its minimum is the last line of the
// first screenful, where the view shows the log from its top.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTextLayout>

#include <memory>
#include <vector>

#include "core/log/log_position.h"
#include "core/log/log_store.h"
#include "core/log/log_utf16_index.h"
#include "gui/widgets/activity_log.h"

namespace orvalis {

class CompactLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CompactLogView(QWidget *parent = nullptr);
    ~CompactLogView() override;

    // A place in the text: a line and a UTF-16 index into that line.
    using Pos = LogPos;

    void append_line(const QString &line, LogTag tag);
    QString text() const { return store_.text(); }
    void clear();
    const LogStore &store() const { return store_; }

    Pos cursor() const { return cursor_; }
    Pos anchor() const { return anchor_; }
    void set_cursor(Pos p, bool keep_anchor = false);
    // Selects from `anchor` to `cursor`, the caret's place.
    void set_selection(Pos anchor, Pos cursor);
    bool has_selection() const { return anchor_ != cursor_; }
    QString selected_text() const;
    void select_all();
    void copy() const;
    // Replaces the selection (or inserts at the cursor) as typing does.
    void insert_text(const QString &s);
    // Replaces the text between `a` and `b` with `s`, the one edit every
    // change of the user's goes through. The caret and the selection's
    // other end keep their place in the text around the edit; inside the
    // replaced text they go to the end of `s`.
    void replace_text(Pos a, Pos b, const QString &s);

    // UTF-16 offsets into text(), for assistive technology.
    LogUtf16Index &utf16() const { return utf16_; }
    // The caret's place as such an offset.
    qsizetype utf16_of(Pos p) const;
    // The box of the character at `p` in viewport coordinates; empty when
    // its line is out of sight.
    QRect character_rect(Pos p);
    // The place under a point of the viewport.
    Pos pos_at(const QPoint &p) { return hit(p); }
    // Scrolls the least that brings `p`'s line into sight.
    void scroll_to(Pos p) { ensure_visible(p); }

    // Whether a line appended now is shown at once: no showing of appended
    // lines is due, the last one being at least one interval ago with
    // nothing appended since (a quiet spell).
    bool shows_appends_at_once() const { return !appends_shown_.isActive(); }

    QFont log_font(std::optional<LogTag> tag) const;
    QColor text_color(std::optional<LogTag> tag) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void inputMethodEvent(QInputMethodEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void scrollContentsBy(int, int) override;

private:
    // A line in sight, laid out, with its top in viewport coordinates.
    struct Shown {
        qsizetype line;
        qreal y;
        qreal h;
        std::unique_ptr<QTextLayout> layout;
    };

    std::unique_ptr<QTextLayout> lay_out(qsizetype line) const;
    QList<QTextLayout::FormatRange> tag_formats(qsizetype line) const;
    qreal height_of(const QTextLayout &layout) const { return layout.lineCount() * row_height_; }
    qreal text_width() const;
    const std::vector<Shown> &shown();
    // The same without showing the lines appended since the last showing:
    // what is painted. (Painting them would ask for another paint, and a
    // steady trickle of lines would repaint the view at every turn of the
    // event loop instead of a few times a second.)
    const std::vector<Shown> &shown_as_last_shown();
    void invalidate();
    void update_range();
    qsizetype first_screen_last_line();
    Pos end_pos() const { return orvalis::end_pos(store_); }
    void scroll_to_end();
    // Brings the scroll bar and the area up to date with the lines appended
    // since they were last shown.
    void show_appends();
    void ensure_cursor_visible() { ensure_visible(cursor_); }
    void ensure_visible(Pos p);
    // Tells assistive technology where the caret and selection went.
    void announce_caret(Pos old_cursor, Pos old_anchor) const;
    Pos hit(const QPoint &p);
    qsizetype offset_of(Pos p) const { return orvalis::offset_of(store_, p); }
    Pos pos_of(qsizetype offset) const { return orvalis::pos_of(store_, offset); }
    Pos clamp(Pos p) const { return clamp_pos(store_, p); }
    Pos step(Pos p, int dir) const { return step_pos(store_, p, dir); }
    void erase(int dir);
    void restart_blink();

    LogStore store_;
    mutable LogUtf16Index utf16_{store_};
    Pos cursor_;
    Pos anchor_;
    QFont font_;
    QFont bold_font_;
    qreal row_height_ = 0;
    std::vector<Shown> shown_;
    bool shown_valid_ = false;
    // Layouts of shown_ stay good for the next screen except from this line
    // on (text changed or new); every layout is stale after an edit, a
    // resize or a clear.
    qsizetype changed_from_ = 0;
    qsizetype first_screen_ = -1; // cached first_screen_last_line(), -1: unknown
    bool appends_pending_ = false;
    // Appended lines not yet told to assistive technology: where they went,
    // the text, and the caret and anchor before the first of them.
    struct Told {
        bool pending = false;
        qsizetype at = 0;
        Pos old_cursor;
        Pos old_anchor;
        QString inserted;
    };
    Told told_;
    QBasicTimer appends_shown_; // running: lines appended now wait for it
    QBasicTimer blink_;
    bool caret_on_ = true;
};

// The ActivityLog the activity tab uses. The view itself belongs to the
// widget tree it is placed in.
class CompactActivityLog : public ActivityLog {
public:
    explicit CompactActivityLog(QWidget *parent = nullptr);
    ~CompactActivityLog() override;
    QWidget *widget() override { return view_; }
    CompactLogView *view() const { return view_; }
    void append_line(const QString &line, LogTag tag) override;
    QString text() const override;
    std::unique_ptr<ActivityExport> take_export() const override;
    void clear() override;
    int line_count() const override;
    std::optional<LogTag> line_tag(int i) const override;
    std::optional<LogTag> tag_at(int pos) const override;

private:
    QPointer<CompactLogView> view_;
};

} // namespace orvalis
