// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The address-count spin box. It accepts any typed text and never rewrites
// it: the count is read from the text by parse_address_count, and only the arrows
// put a number of their own into the field.
#include <QSpinBox>

namespace orvalis {

class CountSpin : public QSpinBox {
    Q_OBJECT
public:
    explicit CountSpin(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;

Q_SIGNALS:
    // An arrow step (button, key or page key) changed the value.
    void stepped();

protected:
    int valueFromText(const QString &text) const override;
    // With the keyboard focus, a ring in C_INFO like the entries'.
    void paintEvent(QPaintEvent *e) override;
    QString textFromValue(int value) const override;

private:
    bool ready_ = false; // constructed: the field's text is the user's
};

} // namespace orvalis
