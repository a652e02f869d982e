#include "settings/tab_style.h"

#include <QColor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "app/palette.h"

namespace orvalis {

QFont helvetica(int points, bool bold, bool italic)
{
    QFont f(QStringLiteral("Helvetica"), points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void set_text_color(QWidget *w, const QString &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(color));
    p.setColor(QPalette::Text, QColor(color));
    w->setPalette(p);
}

void show_status(QLabel *label, const QString &text, const QString &color)
{
    label->setText(text);
    set_text_color(label, color);
}

QLabel *styled_label(const QString &text, const QFont &font, const QString &color)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    if (!color.isEmpty())
        set_text_color(label, color);
    return label;
}

QPushButton *colored_button(const QString &text, const QString &background, int points)
{
    auto *button = new QPushButton(text);
    button->setFont(helvetica(points, true));
    button->setCursor(Qt::PointingHandCursor);
    const QString pressed = QColor(background).darker(120).name();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white;"
                       " border: 2px outset %1; padding: 6px 12px; }"
                       "QPushButton:pressed { background-color: %2; border-style: inset; }"
                       "QPushButton:disabled { background-color: #bdc3c7; border-color: #bdc3c7;"
                       " color: #ecf0f1; }")
            .arg(background, pressed));
    return button;
}

QGroupBox *titled_group(const QString &words)
{
    auto *box = new QGroupBox(QLatin1Char(' ') + words + QLatin1Char(' '));
    box->setFont(helvetica(10, true));
    // The object name keeps the rules off the widgets inside the box.
    static int serial = 0;
    const QString name = QStringLiteral("titled_group_%1").arg(++serial);
    box->setObjectName(name);
    box->setStyleSheet(
        QStringLiteral("QGroupBox#%1 { background-color: %2; border: 1px solid #c5cbd3;"
                       " border-radius: 3px; margin-top: 9px; }"
                       "QGroupBox#%1::title { subcontrol-origin: margin; left: 8px;"
                       " padding: 0px; color: #2c3e50; }")
            .arg(name, BG));
    return box;
}

QWidget *with_margins(QWidget *w, const QMargins &m, Qt::Alignment align)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(m);
    layout->setSpacing(0);
    layout->addWidget(w, 0, align);
    return holder;
}

int char_width(const QFont &font, int chars, int extra)
{
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars + extra;
}

} // namespace orvalis
