// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The symbols that start some captions ("▶   Avvia Test", "💾  Salva
// configurazione"), drawn by the program: no font is trusted with them,
// since each system finds them in another font, of another size and line
// height, or draws an emoji as a coloured picture.
#include <QString>

class QColor;
class QPainter;
class QRectF;

namespace orvalis {

enum class Symbol { none, play, pause, stop, disk, folder, bin, key, cross, bolt, clipboard };

// A caption cut into its leading symbol, the white space after it and its
// words. A caption that starts with a word, or with a symbol not drawn here,
// is all words.
struct CaptionParts {
    Symbol symbol = Symbol::none;
    QString gap;
    QString words;
};
CaptionParts caption_parts(const QString &caption);

// Fills `symbol` into the square `box` in `color`, as a shape of its own
// (sharp at any scale).
void paint_symbol(QPainter &p, Symbol symbol, const QRectF &box, const QColor &color);

} // namespace orvalis
