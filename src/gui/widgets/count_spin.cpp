// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/widgets/count_spin.h"

#include <QLineEdit>
#include <QPainter>

#include "core/setup/address_fields.h"
#include "gui/palette.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

// Accepts whatever is typed and lets valueFromText turn it into a count. textFromValue gives the
// typed text back while it parses to the value, and digits otherwise, so typing isn't rewritten.
CountSpin::CountSpin(QWidget *parent) : QSpinBox(parent)
{
    setRange(MIN_ADDRESSES, MAX_ADDRESSES);
    setSingleStep(1);
    // Until now textFromValue answers in digits, without reading the field.
    ready_ = true;
}

QValidator::State CountSpin::validate(QString &, int &) const { return QValidator::Acceptable; }

void CountSpin::fixup(QString &) const {}

void CountSpin::stepBy(int steps)
{
    const int before = value();
    QSpinBox::stepBy(steps);
    // A step stopped at a range limit emits nothing.
    if (value() != before)
        Q_EMIT stepped();
}

void CountSpin::show_count(int count)
{
    const QString digits = QString::number(count);
    // The text goes first: if "25" parses as 20, setValue(20) alone would leave "25" standing.
    if (lineEdit()->text() != digits)
        lineEdit()->setText(digits);
    setValue(count);
}

int CountSpin::valueFromText(const QString &text) const { return parse_address_count(text); }

QString CountSpin::textFromValue(int value) const
{
    // While the typed text stands for this value, it is what the field shows.
    if (ready_) {
        const QString typed = lineEdit()->displayText();
        if (parse_address_count(typed) == value)
            return typed;
    }
    return QString::number(value);
}

void CountSpin::paintEvent(QPaintEvent *e)
{
    QSpinBox::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter p(this);
    const int w = FOCUS_RING_PX;
    p.setPen(QPen(QColor(C_INFO), w));
    p.setBrush(Qt::NoBrush);
    // Half the pen's width inward, so the stroke isn't clipped at the widget's edge.
    p.drawRect(QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
}

} // namespace orvalis
