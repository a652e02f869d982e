// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/elided_label.h"

#include <QPainter>

#include <algorithm>

#include "gui/widgets/ui_kit.h"

namespace orvalis {

// Paints one line of plain text, cut to the contents width when it is wider. The size hints
// measure the whole text or a set number of characters. Painting works out the cut from the
// current width, so no cut text is stored.
ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::set_hint_chars(int chars, bool or_whole_text)
{
    hint_chars_ = chars;
    or_whole_text_ = or_whole_text;
    updateGeometry();
}

void ElidedLabel::set_elide_mode(Qt::TextElideMode mode)
{
    mode_ = mode;
    update();
}

int ElidedLabel::text_width() const { return fontMetrics().horizontalAdvance(text()); }

bool ElidedLabel::elided() const { return text_width() > contentsRect().width(); }

QString ElidedLabel::shown_text() const
{
    return elided() ? fontMetrics().elidedText(text(), mode_, contentsRect().width()) : text();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    int w = text_width();
    if (hint_chars_ > 0) {
        const int chars = char_width(font(), hint_chars_);
        // With chars 80 and the text 120 wide, the hint is 120 with or_whole_text_, otherwise 80.
        w = or_whole_text_ ? std::max(chars, w) : chars;
    }
    return {w + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // One pixel lets a layout squeeze the label until its text is cut.
    const int w = or_whole_text_ ? char_width(font(), hint_chars_) + m.left() + m.right() : 1;
    return {w, sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    const QRect r = contentsRect();
    const QFontMetrics fm = fontMetrics();
    const QString shown = shown_text();
    int x = r.left();
    // right() is the last pixel inside: left 0, width 100 and text 30 give 99 + 1 - 30 = 70.
    if (alignment() & Qt::AlignRight)
        x = r.right() + 1 - fm.horizontalAdvance(shown);
    else if (alignment() & Qt::AlignHCenter)
        x = r.left() + (r.width() - fm.horizontalAdvance(shown)) / 2;
    // With top 0, height 20, font height 16 and ascent 12, the baseline is 2 + 12 = 14.
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    p.drawText(QPoint(x, baseline), shown);
}

} // namespace orvalis
