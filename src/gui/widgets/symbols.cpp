// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/symbols.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <array>
#include <utility>

namespace orvalis {

namespace {

// Each symbol as its characters in a caption; a variation selector after
// one is part of it.
const std::array<std::pair<Symbol, QStringView>, 10> SYMBOL_TEXTS{{
    {Symbol::play, u"\u25b6"},
    {Symbol::pause, u"\u23f8"},
    {Symbol::stop, u"\u25a0"},
    {Symbol::disk, u"\U0001F4BE"},
    {Symbol::folder, u"\U0001F4C2"},
    {Symbol::bin, u"\U0001F5D1"},
    {Symbol::key, u"\U0001F511"},
    {Symbol::cross, u"\u2716"},
    {Symbol::bolt, u"\u26a1"},
    {Symbol::clipboard, u"\U0001F4CB"},
}};

Symbol symbol_of(QStringView text)
{
    if (text.endsWith(u'\ufe0f') || text.endsWith(u'\ufe0e'))
        text.chop(1);
    for (const auto &[symbol, chars] : SYMBOL_TEXTS)
        if (text == chars)
            return symbol;
    return Symbol::none;
}

// The shapes, on a grid of 100 by 100 units, filled with the odd-even rule
// (an inner outline cuts a hole).
QPainterPath shape_of(Symbol symbol)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    switch (symbol) {
    case Symbol::none:
        break;
    case Symbol::play:
        path.addPolygon(QPolygonF({{14, 4}, {94, 50}, {14, 96}}));
        path.closeSubpath();
        break;
    case Symbol::pause:
        path.addRect(18, 8, 24, 84);
        path.addRect(58, 8, 24, 84);
        break;
    case Symbol::stop:
        path.addRect(12, 12, 76, 76);
        break;
    case Symbol::disk:
        // A diskette: the body with its corner cut, the shutter and the label.
        path.addPolygon(QPolygonF({{6, 6}, {78, 6}, {94, 22}, {94, 94}, {6, 94}}));
        path.closeSubpath();
        path.addRect(24, 6, 44, 28);
        path.addRect(52, 12, 10, 16);
        path.addRect(20, 50, 60, 36);
        break;
    case Symbol::folder:
        // An open folder: its back with the tab, its front leaning forward.
        path.addPolygon(
            QPolygonF({{4, 14}, {38, 14}, {46, 24}, {86, 24}, {86, 40}, {22, 40}, {4, 86}}));
        path.closeSubpath();
        path.addPolygon(QPolygonF({{24, 46}, {98, 46}, {80, 90}, {6, 90}}));
        path.closeSubpath();
        break;
    case Symbol::bin: {
        // A waste bin: lid with its handle, and the body with two slots.
        QPainterPath solid;
        solid.addRect(38, 4, 24, 10);
        solid.addRect(10, 14, 80, 12);
        solid.addPolygon(QPolygonF({{18, 32}, {82, 32}, {76, 96}, {24, 96}}));
        solid.closeSubpath();
        QPainterPath slots;
        slots.addRect(34, 42, 9, 44);
        slots.addRect(57, 42, 9, 44);
        QPainterPath handle_hole;
        handle_hole.addRect(45, 8, 10, 6);
        path = solid.subtracted(slots).subtracted(handle_hole);
        break;
    }
    case Symbol::key: {
        // A key: the bow with its hole, the shank and two teeth.
        QPainterPath solid;
        solid.addEllipse(QPointF(28, 50), 24, 24);
        solid.addRect(44, 43, 54, 14);
        solid.addRect(70, 57, 10, 16);
        solid.addRect(86, 57, 10, 12);
        QPainterPath hole;
        hole.addEllipse(QPointF(22, 50), 9, 9);
        path = solid.simplified().subtracted(hole);
        break;
    }
    case Symbol::cross: {
        QPainterPath solid;
        QTransform t;
        t.translate(50, 50);
        t.rotate(45);
        solid.addPolygon(t.map(QPolygonF(QRectF(-52, -11, 104, 22))));
        t.rotate(90);
        solid.addPolygon(t.map(QPolygonF(QRectF(-52, -11, 104, 22))));
        path = solid.simplified();
        break;
    }
    case Symbol::bolt:
        path.addPolygon(
            QPolygonF({{60, 2}, {18, 56}, {46, 56}, {36, 98}, {82, 40}, {54, 40}, {68, 2}}));
        path.closeSubpath();
        break;
    case Symbol::clipboard: {
        // A clipboard: the board with its sheet cut out, the clip on top.
        QPainterPath board;
        board.addRect(14, 10, 72, 88);
        QPainterPath sheet;
        sheet.addRect(24, 26, 52, 62);
        QPainterPath clip;
        clip.addRect(32, 2, 36, 18);
        path = board.subtracted(sheet).united(clip);
        path.addRect(32, 40, 36, 6);
        path.addRect(32, 56, 36, 6);
        path.addRect(32, 72, 24, 6);
        break;
    }
    }
    return path;
}

} // namespace

CaptionParts caption_parts(const QString &caption)
{
    qsizetype i = 0;
    while (i < caption.size() && !caption.at(i).isSpace())
        ++i;
    qsizetype j = i;
    while (j < caption.size() && caption.at(j).isSpace())
        ++j;
    const Symbol symbol = symbol_of(QStringView(caption).first(i));
    if (symbol == Symbol::none || i == j || j == caption.size())
        return {Symbol::none, {}, caption};
    return {symbol, caption.mid(i, j - i), caption.mid(j)};
}

void paint_symbol(QPainter &p, Symbol symbol, const QRectF &box, const QColor &color)
{
    if (symbol == Symbol::none)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(box.width() / 100.0, box.height() / 100.0);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(shape_of(symbol));
    p.restore();
}

} // namespace orvalis
