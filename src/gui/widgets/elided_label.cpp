// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/elided_label.h"

#include <QPainter>

#include "gui/widgets/ui_kit.h"

namespace orvalis {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::set_hint_chars(int chars)
{
    hint_chars_ = chars;
    updateGeometry();
}

void ElidedLabel::set_elide_mode(Qt::TextElideMode mode)
{
    mode_ = mode;
    update();
}

bool ElidedLabel::elided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QString ElidedLabel::shown_text() const
{
    return elided() ? fontMetrics().elidedText(text(), mode_, contentsRect().width()) : text();
}

QSize ElidedLabel::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    if (hint_chars_ > 0)
        s.setWidth(char_width(font(), hint_chars_) + contentsMargins().left()
                   + contentsMargins().right());
    return s;
}

QSize ElidedLabel::minimumSizeHint() const { return {1, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent *e)
{
    if (!elided()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shown_text());
}

} // namespace orvalis
