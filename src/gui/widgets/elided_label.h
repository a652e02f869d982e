// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A one-line label that never asks for more width than it is given: a text
// too long for it is drawn cut with "…" while text(), and with it the
// accessible name, stays whole. Its width hint can be fixed in characters,
// so that what it shows never moves its neighbours. Its height is one line
// of its own font, and its text sits on that font's baseline: a symbol
// that comes from another font, taller or shorter, neither grows the label
// nor moves the words.
#include <QLabel>

namespace orvalis {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    // The width asked for, in average characters of its font; 0 (the
    // default) asks for the whole text's width. With `or_whole_text`, the
    // label asks for its whole text where that is wider, and never gets
    // narrower than `chars`.
    void set_hint_chars(int chars, bool or_whole_text = false);
    // Where the cut goes (Qt::ElideRight by default; the middle keeps both
    // ends of a path).
    void set_elide_mode(Qt::TextElideMode mode);
    // The text does not fit and is drawn cut.
    bool elided() const;
    // What is drawn: the text, or its cut form.
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int text_width() const;
    int hint_chars_ = 0;
    bool or_whole_text_ = false;
    Qt::TextElideMode mode_ = Qt::ElideRight;
};

} // namespace orvalis
