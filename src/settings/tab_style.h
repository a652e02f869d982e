#pragma once
// Look of the e-mail settings tab: fonts, colours and the small widgets it is
// made of. Widgets only; the tab's logic lives in MainApp and the core.
#include <QFont>
#include <QMargins>
#include <QString>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace orvalis {

// Helvetica at `points`, optionally bold or italic.
QFont helvetica(int points, bool bold = false, bool italic = false);

// Sets the colour of a widget's text (its palette's WindowText and Text).
void set_text_color(QWidget *w, const QString &color);
// Shows `text` in a status label, in `color`.
void show_status(QLabel *label, const QString &text, const QString &color);

// A label in `font` and `color` (empty colour: the default text colour).
QLabel *styled_label(const QString &text, const QFont &font, const QString &color = {});

// A button with white text in Helvetica `points` bold on `background`, inner
// padding 12 px left and right and 6 px above and below, a raised border
// 2 px wide and a pointing-hand cursor.
QPushButton *colored_button(const QString &text, const QString &background, int points);

// A group box whose title has one space either side, in Helvetica 10 bold,
// colour #2c3e50, on the page background.
QGroupBox *titled_group(const QString &words);

// `w` inside a transparent holder with margins `m` around it, aligned as
// `align` in the space the holder gets.
QWidget *with_margins(QWidget *w, const QMargins &m, Qt::Alignment align = Qt::AlignLeft);

// Width of `chars` characters of `font` (the width of "0", as for entries and
// labels sized in characters), plus `extra` pixels.
int char_width(const QFont &font, int chars, int extra = 0);

} // namespace orvalis
