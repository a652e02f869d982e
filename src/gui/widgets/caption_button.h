// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's buttons. A caption's leading symbol ("▶   Avvia Test") is
// drawn by the program (symbols.h) and its words in the button's own font,
// so the button's size comes from that font's metrics alone, never from the
// font a system would find the symbol in; text() keeps the whole caption.
// With the keyboard focus the button shows a ring of two tones, one standing
// out from the page around it and one from its own colour.
#include <QPushButton>
#include <QString>

namespace orvalis {

class CaptionButton : public QPushButton {
public:
    explicit CaptionButton(const QString &text, QWidget *parent = nullptr);

    // The colours the button is filled with: still, under the pointer and
    // pressed (style_button sets them with its style sheet).
    void set_fills(const QString &still, const QString &hover, const QString &pressed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the symbol is drawn, in the button's coordinates: a square 1.2
    // (a shape) or 1.5 (a picture) capital letters of the button's font
    // high, centred on them; empty without a symbol.
    QRectF symbol_box() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString fill() const; // the colour filling the button now
    QString still_, hover_, pressed_;
};

// The colour behind `w`: that of the nearest enclosing widget that fills
// its background.
QString backdrop_color(const QWidget *w);

} // namespace orvalis
