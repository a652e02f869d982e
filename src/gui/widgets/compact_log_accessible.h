// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What assistive technology (a screen reader through AT-SPI) sees of the
// activity log's view: an editable multi-line text whose offsets are UTF-16
// code units of the whole log, read and changed line by line without ever
// copying the whole text (unless asked for all of it).
#include <QAccessibleWidget>

#include "gui/widgets/compact_log_view.h"

namespace orvalis {

class CompactLogAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit CompactLogAccessible(CompactLogView *view);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // ---- text ----
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // ---- editable text, through the view's own edit ----
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    struct Span {
        qsizetype from;
        qsizetype to;
    };
    CompactLogView *view() const { return static_cast<CompactLogView *>(widget()); }
    LogPos pos_at(qsizetype offset) const;
    // The piece of text of the given kind holding `offset`.
    Span span_at(qsizetype offset, QAccessible::TextBoundaryType type) const;
    QString text_of(Span s, int *startOffset, int *endOffset) const;
};

// Makes every CompactLogView answer with a CompactLogAccessible. Safe to call
// more than once.
void install_log_accessibility();

} // namespace orvalis
