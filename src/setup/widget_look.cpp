/*
 * Turns fonts, character counts and colours into widget looks. make_button creates a button, sets
 * its font and passes it to style_button, which gets its sheet from button_style_sheet. The sheet
 * names no font, so recolouring leaves the font alone.
 */
#include "setup/widget_look.h"

#include <QColor>
#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

#include "app/palette.h"

namespace orvalis {

QFont ui_font(const QString &family, int point_size, bool bold, bool italic)
{
    QFont f(family, point_size);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(false);
    return f;
}

int char_px(const QFont &font, int chars)
{
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars;
}

void set_width_chars(QWidget *w, int chars, int extra)
{
    // Measures the font the widget has now, so set the font first and call again after changing
    // it; the fixed width does not follow.
    w->setFixedWidth(char_px(w->font(), chars) + extra);
}

namespace {

// `c` blended over the page background: the faded look of a disabled button.
QString faded(const QString &c)
{
    // Each channel is 45 % of c and 55 % of the page: 200 over 240 gives 90 + 132 = 222.
    const QColor a(c), b(BG);
    const double k = 0.45;
    return QColor::fromRgbF(float(a.redF() * k + b.redF() * (1 - k)),
                            float(a.greenF() * k + b.greenF() * (1 - k)),
                            float(a.blueF() * k + b.blueF() * (1 - k)))
        .name();
}

} // namespace

QString button_style_sheet(const QString &bg, const QString &active_bg, int pad_x, int pad_y)
{
    const QString off = faded(bg);
    // Style sheets list vertical padding first, hence %4 before %3: pad_x 10 and pad_y 4 give "4px
    // 10px". Each later arg() fills the lowest number left, so the order of the calls matters.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: white; border: 2px outset %1;"
               " padding: %4px %3px; }"
               "QPushButton:hover { background-color: %2; border-color: %2; }"
               "QPushButton:pressed { background-color: %2; border: 2px inset %2; }"
               "QPushButton:disabled { background-color: %5; border-color: %5; color: #f7f9fa; }")
        .arg(bg, active_bg)
        .arg(pad_x)
        .arg(pad_y)
        .arg(off);
}

void style_button(QPushButton *b, const QString &bg, const QString &active_bg, int pad_x, int pad_y)
{
    const QString sheet = button_style_sheet(bg, active_bg, pad_x, pad_y);
    // Setting a sheet makes Qt restyle the widget even when the text is the same, so a repeated
    // look stops at this comparison.
    if (b->styleSheet() != sheet)
        b->setStyleSheet(sheet);
    b->setCursor(Qt::PointingHandCursor);
    // Dynamic properties let the current colours be read back without parsing the sheet.
    b->setProperty("bg", bg);
    b->setProperty("active_bg", active_bg);
}

QPushButton *make_button(const QString &text, QWidget *parent, int point_size, const QString &bg,
                         const QString &active_bg, int pad_x, int pad_y)
{
    auto *b = new QPushButton(text, parent);
    b->setFont(ui_font(HELVETICA, point_size, true));
    style_button(b, bg, active_bg, pad_x, pad_y);
    return b;
}

} // namespace orvalis
