#pragma once
// Small helpers for the look shared by the screens: fonts, widths in
// characters, the coloured push buttons.
#include <QFont>
#include <QString>

class QPushButton;
class QWidget;

namespace orvalis {

inline const QString HELVETICA = QStringLiteral("Helvetica");
inline const QString COURIER = QStringLiteral("Courier");

// A font with every attribute set explicitly, so that it never inherits
// boldness or slant from its parent (a group box title, for instance).
QFont ui_font(const QString &family, int point_size, bool bold = false, bool italic = false);

// Pixel width of `chars` average characters (the width of "0") in `font`.
int char_px(const QFont &font, int chars);

// Fixed width of `chars` characters of the widget's own font, plus `extra`
// pixels for frames and paddings.
void set_width_chars(QWidget *w, int chars, int extra = 0);

// Coloured push button: white bold text on `bg`, `active_bg` while the
// pointer is on it or it is pressed, a raised border 2 wide, a faded look
// when disabled, inner padding `pad_x` left and right and `pad_y` above and
// below, pointing-hand cursor. Calling it again only recolours the button.
void style_button(QPushButton *b, const QString &bg, const QString &active_bg,
                  int pad_x = 10, int pad_y = 4);

// A new button styled as above, in bold Helvetica of `point_size`.
QPushButton *make_button(const QString &text, QWidget *parent, int point_size, const QString &bg,
                         const QString &active_bg, int pad_x, int pad_y);

// The style sheet style_button gives a button (exposed for tests).
QString button_style_sheet(const QString &bg, const QString &active_bg, int pad_x, int pad_y);

} // namespace orvalis
