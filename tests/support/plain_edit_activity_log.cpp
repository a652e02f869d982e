// SPDX-License-Identifier: GPL-3.0-or-later

#include "plain_edit_activity_log.h"

#include <QMetaObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "gui/palette.h"
#include "gui/tones.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

constexpr LogTag ALL_TAGS[] = {LogTag::ok, LogTag::error, LogTag::info, LogTag::warning,
                               LogTag::header};

// The tag whose colour and weight the format has; none for plain text.
std::optional<LogTag> tag_of(const QTextCharFormat &f)
{
    const QString color = f.foreground().color().name();
    const bool bold = f.fontWeight() >= QFont::Bold;
    for (LogTag tag : ALL_TAGS) {
        const TagStyle style = tag_style(tag);
        if (style.color == color && style.bold == bold)
            return tag;
    }
    return std::nullopt;
}

} // namespace

PlainEditActivityLog::PlainEditActivityLog(QWidget *parent) : edit_(new QPlainTextEdit(parent))
{
    edit_->setUndoRedoEnabled(false);
    edit_->setReadOnly(false);
    edit_->setFont(courier(9));
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setFrameShape(QFrame::NoFrame);

    // The insertion cursor is drawn in the palette's text colour: white.
    // Untagged text gets its own colour through `plain_`.
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, QColor(DARK_BG));
    p.setColor(QPalette::Text, QColor(Qt::white));
    edit_->setPalette(p);

    plain_.setForeground(QColor(LIGHT_TEXT));
    plain_.setFontWeight(QFont::Normal);
    for (LogTag tag : ALL_TAGS) {
        const TagStyle style = tag_style(tag);
        QTextCharFormat &f = tag_formats_[int(tag)];
        f.setForeground(QColor(style.color));
        f.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    }
    reset_end();
}

PlainEditActivityLog::~PlainEditActivityLog() = default;

QWidget *PlainEditActivityLog::widget() { return edit_; }

void PlainEditActivityLog::reset_end()
{
    end_ = QTextCursor(edit_->document());
    end_.movePosition(QTextCursor::End);
    if (edit_->document()->isEmpty()) {
        end_.setBlockCharFormat(plain_);
        edit_->setCurrentCharFormat(plain_);
    }
}

void PlainEditActivityLog::append_line(const QString &line, LogTag tag)
{
    // The user may have typed or deleted text: the cursor keeps its place
    // relative to the text, so make sure it is still at the very end.
    end_.movePosition(QTextCursor::End);
    const QTextCharFormat &fmt = tag_formats_[int(tag)];
    const bool ends_line = line.endsWith(QLatin1Char('\n'));
    // One edit: the document lays the new text out once.
    end_.beginEditBlock();
    end_.insertText(ends_line ? line.chopped(1) : line, fmt);
    if (ends_line) {
        // The next line starts untagged, so that text the user types there
        // has the plain colour.
        end_.insertBlock(QTextBlockFormat(), plain_);
    }
    end_.endEditBlock();
    // Scrolling moves the pixels of the whole view, which costs far more
    // than the line itself: lines that arrive together scroll once, as soon
    // as the event loop runs again and before anything is painted.
    if (*scroll_pending_)
        return;
    *scroll_pending_ = true;
    QMetaObject::invokeMethod(
        edit_,
        [bar = edit_->verticalScrollBar(), pending = scroll_pending_] {
            *pending = false;
            bar->setValue(bar->maximum());
        },
        Qt::QueuedConnection);
}

QString PlainEditActivityLog::text() const { return edit_->toPlainText(); }

void PlainEditActivityLog::clear()
{
    edit_->clear();
    reset_end();
}

int PlainEditActivityLog::line_count() const
{
    const QTextDocument *doc = edit_->document();
    int n = doc->blockCount();
    if (doc->lastBlock().length() <= 1) // an empty last line is only the end of the one before
        --n;
    return n;
}

std::optional<LogTag> PlainEditActivityLog::line_tag(int i) const
{
    const QTextBlock block = edit_->document()->findBlockByNumber(i);
    if (!block.isValid() || block.length() <= 1)
        return std::nullopt;
    return tag_of(block.begin().fragment().charFormat());
}

std::optional<LogTag> PlainEditActivityLog::tag_at(int pos) const
{
    const QTextBlock block = edit_->document()->findBlock(pos);
    for (auto it = block.begin(); block.isValid() && !it.atEnd(); ++it)
        if (it.fragment().contains(pos))
            return tag_of(it.fragment().charFormat());
    return std::nullopt;
}

} // namespace orvalis
