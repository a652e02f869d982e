// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/caption_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

#include "core/common/contrast.h"
#include "gui/palette.h"
#include "gui/widgets/symbols.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

// A symbol is a square this many capital letters of the caption's font
// high: a little more than a letter for a plain shape, more for a picture,
// whose details want the pixels; either within the font's line.
qreal symbol_caps(Symbol s)
{
    switch (s) {
    case Symbol::play:
    case Symbol::pause:
    case Symbol::stop:
    case Symbol::cross:
        return 1.2;
    default:
        return 1.5;
    }
}

// How the caption sits in the button: the symbol's square and the words'
// baseline start, centred together in `contents`.
struct CaptionPlace {
    QRectF symbol;
    QPointF words;
};

qreal symbol_side(Symbol s, const QFontMetricsF &fm)
{
    return std::round(fm.capHeight() * symbol_caps(s));
}

// The caption's width and height in `fm`'s font.
QSizeF caption_size(const CaptionParts &parts, const QFontMetricsF &fm)
{
    qreal w = fm.horizontalAdvance(parts.words);
    if (parts.symbol != Symbol::none)
        w += symbol_side(parts.symbol, fm) + fm.horizontalAdvance(parts.gap);
    return {w, fm.height()};
}

CaptionPlace place_caption(const CaptionParts &parts, const QFontMetricsF &fm,
                           const QRectF &contents)
{
    const QSizeF size = caption_size(parts, fm);
    const qreal left = std::round(contents.left()
                                  + std::max(0.0, (contents.width() - size.width()) / 2));
    const qreal baseline = std::round(contents.top() + (contents.height() - fm.height()) / 2
                                      + fm.ascent());
    if (parts.symbol == Symbol::none)
        return {{}, {left, baseline}};
    const qreal side = symbol_side(parts.symbol, fm);
    // Centred on the capital letters' middle.
    const QRectF symbol(left, std::round(baseline - fm.capHeight() / 2 - side / 2), side, side);
    return {symbol, {left + side + fm.horizontalAdvance(parts.gap), baseline}};
}

// Draws a ring `width` wide just inside `r`.
void draw_ring(QPainter &p, const QRectF &r, qreal width, const QColor &color)
{
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRect(r);
    ring.addRect(r.adjusted(width, width, -width, -width));
    p.fillPath(ring, color);
}

} // namespace

QString backdrop_color(const QWidget *w)
{
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p->autoFillBackground())
            return p->palette().color(p->backgroundRole()).name();
    return BG;
}

CaptionButton::CaptionButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

void CaptionButton::set_fills(const QString &still, const QString &hover, const QString &pressed)
{
    still_ = still;
    hover_ = hover;
    pressed_ = pressed;
    update();
}

QString CaptionButton::fill() const
{
    if (isDown() && !pressed_.isEmpty())
        return pressed_;
    if (underMouse() && !hover_.isEmpty())
        return hover_;
    return still_.isEmpty() ? palette().color(QPalette::Button).name() : still_;
}

QSize CaptionButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QSizeF caption = caption_size(caption_parts(text()), QFontMetricsF(font()));
    const QSize contents(int(std::ceil(caption.width())), int(std::ceil(caption.height())));
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, contents, this);
}

QSize CaptionButton::minimumSizeHint() const { return sizeHint(); }

QRectF CaptionButton::symbol_box() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    return place_caption(caption_parts(text()), QFontMetricsF(font()), contents).symbol;
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    p.drawControl(QStyle::CE_PushButtonBevel, opt);

    const CaptionParts parts = caption_parts(text());
    const QFontMetricsF fm(font());
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    const CaptionPlace place = place_caption(parts, fm, contents);
    const QColor ink = opt.palette.color(QPalette::ButtonText);
    paint_symbol(p, parts.symbol, place.symbol, ink);
    p.setFont(font());
    p.setPen(ink);
    p.drawText(place.words, parts.words);

    if (!hasFocus())
        return;
    // Two tones: the outer one along the edge, over the border, against the
    // page; the inner one just inside it, against the button's colour.
    const FocusRing ring = focus_ring(backdrop_color(this), fill());
    const QRectF edge = rect();
    const qreal inner = std::min<qreal>(BUTTON_BORDER_PX, std::min(contents.top(), contents.left())
                                                              - BUTTON_BORDER_PX);
    draw_ring(p, edge, BUTTON_BORDER_PX, QColor(ring.outer));
    if (inner > 0)
        draw_ring(
            p,
            edge.adjusted(BUTTON_BORDER_PX, BUTTON_BORDER_PX, -BUTTON_BORDER_PX, -BUTTON_BORDER_PX),
            inner, QColor(ring.inner));
}

} // namespace orvalis
