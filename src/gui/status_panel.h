// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The status panel under the tabs: the run's state and report file on the
// left (with "Salva report…" for a report that could not be written), the
// result e-mail's state and recipient on the right.
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace orvalis {

class ElidedLabel;

class StatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    // The run's state in `color`, and the report's path (an em dash when
    // empty) in `file_color` (C_MUTED when empty).
    void show_test(const QString &text, const QString &color, const QString &file = {},
                   const QString &file_color = {});
    // The e-mail's state in `color`; the recipient changes only when given.
    void show_email(const QString &text, const QString &color, const QString &recipient = {});
    // "Salva report…" is enabled while a report waits to be written.
    void set_save_report_enabled(bool enabled);

Q_SIGNALS:
    void save_report_requested();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    // The e-mail column gets the width the test column's texts leave, from
    // its least (EMAIL_VALUE_CHARS) to its whole texts.
    void fit_columns();

    QWidget *test_column_ = nullptr;
    QWidget *email_column_ = nullptr;
    QLabel *test_dot_ = nullptr;
    ElidedLabel *test_ = nullptr;
    ElidedLabel *file_ = nullptr;
    QPushButton *save_report_ = nullptr;
    QLabel *email_dot_ = nullptr;
    ElidedLabel *email_ = nullptr;
    ElidedLabel *recipient_ = nullptr;
};

} // namespace orvalis
