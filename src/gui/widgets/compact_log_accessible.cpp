// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/compact_log_accessible.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace orvalis {

// Presents the log view to assistive technology through Qt's text and editable text interfaces.
// Clients speak in UTF-16 offsets into the whole text: pos_at turns these into line and column
// positions, and the view's UTF-16 index turns positions back. Reading goes to the view's store,
// while caret, selection and edits go through the view itself. The text before, at and after an
// offset all rest on span_at. Qt creates this object through the factory, which has to be
// installed before the view's interface is first asked for.
CompactLogAccessible::CompactLogAccessible(CompactLogView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

QAccessible::State CompactLogAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    st.editable = true;
    st.multiLine = true;
    st.selectableText = true;
    return st;
}

QString CompactLogAccessible::text(QAccessible::Text t) const
{
    // The text itself is read through the text interface, a piece at a
    // time; as a value it would be the whole log at once.
    if (t == QAccessible::Value)
        return {};
    return QAccessibleWidget::text(t);
}

void *CompactLogAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The casts matter: a client uses the returned void pointer as the interface it asked for, so
    // it must point to that base's part of the object.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

// Clamps first, so callers may pass any offset: in a text of 10 units, 14 becomes 10 and -1
// becomes 0.
LogPos CompactLogAccessible::pos_at(qsizetype offset) const
{
    return view()->utf16().pos_at(std::clamp<qsizetype>(offset, 0, characterCount()));
}

// ---- reading ----

int CompactLogAccessible::characterCount() const { return int(view()->utf16().size()); }

QString CompactLogAccessible::text(int startOffset, int endOffset) const
{
    const LogStore &store = view()->store();
    const LogPos a = pos_at(startOffset);
    const LogPos b = pos_at(endOffset);
    // Equal or reversed ends give an empty string; they are not swapped.
    if (!(a < b))
        return {};
    return store.range(offset_of(store, a), offset_of(store, b));
}

// Finds the piece of the given kind around an offset, as a half-open span: `to` is the first
// offset after it.
CompactLogAccessible::Span CompactLogAccessible::span_at(qsizetype offset,
                                                         QAccessible::TextBoundaryType type) const
{
    const LogStore &store = view()->store();
    LogUtf16Index &index = view()->utf16();
    const qsizetype count = index.size();
    const LogPos p = pos_at(offset);
    // Taken from p and not from `offset`, so that it agrees with the clamped position used below.
    const qsizetype at = index.offset_of(p);
    switch (type) {
    case QAccessible::CharBoundary:
        return {at, index.offset_of(step_pos(store, p, +1))};
    case QAccessible::WordBoundary: {
        const QString line = store.line(p.line);
        // At the end of the whole text no line break follows, and the limit to count makes the
        // piece empty.
        if (p.col >= line.size()) // the line end, a piece of its own
            return {at, std::min(at + 1, count)};
        // Example: in the line "ab cd" starting at offset 10, offset 14 is column 4. The
        // boundaries around it are 3 and 5, the line starts at 14 - 4 = 10, and the span is 13 to
        // 15.
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, line);
        words.setPosition(p.col);
        const qsizetype from = words.isAtBoundary() ? p.col : words.toPreviousBoundary();
        // Set again because looking for the previous boundary may have moved the finder.
        words.setPosition(p.col);
        const qsizetype to = words.toNextBoundary();
        const qsizetype start = at - p.col;
        return {start + std::max<qsizetype>(0, from), start + (to < 0 ? line.size() : to)};
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary: {
        // A logged line is a sentence, a paragraph and a line; with its "\n".
        const qsizetype next = p.line + 1;
        return {index.line_start(p.line),
                next < store.line_count() ? index.line_start(next) : count};
    }
    case QAccessible::NoBoundary:
        break;
    }
    return {0, count};
}

QString CompactLogAccessible::text_of(Span s, int *startOffset, int *endOffset) const
{
    *startOffset = int(s.from);
    *endOffset = int(s.to);
    return text(int(s.from), int(s.to));
}

QString CompactLogAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    // An offset equal to the count is accepted, as the caret can stand after the last character.
    // On refusal both offsets stay -1.
    if (offset < 0 || offset > characterCount())
        return {};
    return text_of(span_at(offset, boundaryType), startOffset, endOffset);
}

QString CompactLogAccessible::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > characterCount())
        return {};
    const Span at = span_at(offset, boundaryType);
    if (at.from <= 0)
        return {};
    return text_of(span_at(at.from - 1, boundaryType), startOffset, endOffset);
}

QString CompactLogAccessible::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return {};
    const Span at = span_at(offset, boundaryType);
    if (at.to >= count)
        return {};
    // The end of this piece is the first offset of the next, so it serves as the place to look up.
    return text_of(span_at(at.to, boundaryType), startOffset, endOffset);
}

QString CompactLogAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // No text attributes: the colours repeat what the words say.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// ---- caret and selection ----

int CompactLogAccessible::cursorPosition() const { return int(view()->utf16_of(view()->cursor())); }

void CompactLogAccessible::setCursorPosition(int position) { view()->set_cursor(pos_at(position)); }

int CompactLogAccessible::selectionCount() const { return view()->has_selection() ? 1 : 0; }

void CompactLogAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !view()->has_selection())
        return;
    // The cursor may stand before the anchor after a backward selection; clients get the smaller
    // position first.
    const LogPos a = std::min(view()->anchor(), view()->cursor());
    const LogPos b = std::max(view()->anchor(), view()->cursor());
    *startOffset = int(view()->utf16_of(a));
    *endOffset = int(view()->utf16_of(b));
}

// One selection at most: adding one replaces it.
void CompactLogAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void CompactLogAccessible::removeSelection(int selectionIndex)
{
    // Putting the cursor where it already is drops the selection without moving the caret.
    if (selectionIndex == 0)
        view()->set_cursor(view()->cursor());
}

void CompactLogAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        view()->set_selection(pos_at(startOffset), pos_at(endOffset));
}

// ---- geometry ----

QRect CompactLogAccessible::characterRect(int offset) const
{
    // The view answers in viewport coordinates, clients expect screen ones; offsetAtPoint maps the
    // other way.
    const QRect r = view()->character_rect(pos_at(offset));
    if (r.isEmpty())
        return {};
    return QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int CompactLogAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    // Checked before asking for a position, so that a point outside the viewport gives -1 and not
    // some nearby offset.
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return int(view()->utf16_of(view()->pos_at(local)));
}

void CompactLogAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The start is scrolled to last, so it is the end that goes out of view when both don't fit.
    view()->scroll_to(pos_at(endIndex));
    view()->scroll_to(pos_at(startIndex));
}

// ---- editing ----

void CompactLogAccessible::deleteText(int startOffset, int endOffset)
{
    view()->replace_text(pos_at(startOffset), pos_at(endOffset), {});
}

void CompactLogAccessible::insertText(int offset, const QString &text)
{
    // An empty range at p makes the replacement a pure insertion, just as deleteText is a
    // replacement by nothing.
    const LogPos p = pos_at(offset);
    view()->replace_text(p, p, text);
}

void CompactLogAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    view()->replace_text(pos_at(startOffset), pos_at(endOffset), text);
}

// ---- the factory ----

namespace {

QAccessibleInterface *log_view_interface(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<CompactLogView *>(object))
        return new CompactLogAccessible(view);
    // Null tells Qt that this factory doesn't handle the object, so it can go on to others.
    return nullptr;
}

} // namespace

void install_log_accessibility()
{
    // A static local is initialised once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(log_view_interface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace orvalis
