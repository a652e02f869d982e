// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The address-count spin box. It accepts any typed text while it is typed:
// the count is read from the text by parse_address_count. The arrows put a
// number of their own into the field, and so does show_count once the
// fields are built, so that the box always ends up showing their number.
#include <QSpinBox>

namespace orvalis {

class CountSpin : public QSpinBox {
    Q_OBJECT
public:
    explicit CountSpin(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;
    // The field shows `count` in digits ("25" typed, 20 fields built: "20").
    void show_count(int count);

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
