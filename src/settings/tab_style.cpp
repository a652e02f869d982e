/*
 * Builds small widget pieces: coloured status text, a titled group box and a margin holder. Both
 * builders return widgets without a parent, so the caller has to place them.
 */
#include "settings/tab_style.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "app/palette.h"
#include "app/ui_kit.h"

namespace orvalis {

void show_status(QLabel *label, const QString &text, const QString &color)
{
    label->setText(text);
    set_colors(label, color);
}

QGroupBox *titled_group(const QString &words)
{
    auto *box = new QGroupBox(QLatin1Char(' ') + words + QLatin1Char(' '));
    box->setFont(helvetica(10, true));
    // The object name keeps the rules off the widgets inside the box.
    static int serial = 0;
    // Numbered names (titled_group_1, titled_group_2) also keep one box's rules off a box nested
    // in it. The plain counter relies on calls from the UI thread alone.
    const QString name = QStringLiteral("titled_group_%1").arg(++serial);
    box->setObjectName(name);
    box->setStyleSheet(
        QStringLiteral("QGroupBox#%1 { background-color: %2; border: 1px solid #c9d1da;"
                       " border-radius: 4px; margin-top: 9px; }"
                       "QGroupBox#%1::title { subcontrol-origin: margin; left: 10px;"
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
    // The layout makes the holder the parent of w, so deleting the holder deletes w too.
    layout->addWidget(w, 0, align);
    return holder;
}

} // namespace orvalis
