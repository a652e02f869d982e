// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The status panel under the tabs: the run's state and report file on the
// left (with "Salva report…" for a report that could not be written), the
// result e-mail's state and recipient on the right.
#include <QFrame>
#include <QString>

#include "core/common/tone.h"

class QLabel;
class QPushButton;

namespace orvalis {

class ElidedLabel;

// Object names of the panel and its parts, for whoever has to find one.
namespace status_panel {
inline const QString PANEL = QStringLiteral("status_panel");
inline const QString RUN_DOT = QStringLiteral("run_dot");
inline const QString RUN_STATUS = QStringLiteral("run_status");
inline const QString REPORT_FILE = QStringLiteral("report_file");
inline const QString SAVE_REPORT_BUTTON = QStringLiteral("save_report");
inline const QString EMAIL_DOT = QStringLiteral("email_dot");
inline const QString EMAIL_STATUS = QStringLiteral("email_status");
inline const QString RECIPIENT = QStringLiteral("recipient");
} // namespace status_panel

class StatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    // The run's state in `tone`'s colour, and the report's path (an em dash
    // when empty) in `file_tone`'s.
    void show_run(const QString &text, Tone tone, const QString &file = {},
                  Tone file_tone = Tone::muted);
    // The e-mail's state in `tone`'s colour; the recipient changes only when
    // given.
    void show_email(const QString &text, Tone tone, const QString &recipient = {});
    // "Salva report…" is enabled while a report waits to be written.
    void set_save_report_enabled(bool enabled);

Q_SIGNALS:
    void save_report_requested();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    // The e-mail column gets the width the run column's texts leave, from
    // its least (EMAIL_VALUE_CHARS) to its whole texts.
    void fit_columns();

    QWidget *run_column_ = nullptr;
    QWidget *email_column_ = nullptr;
    QLabel *run_dot_ = nullptr;
    ElidedLabel *run_status_ = nullptr;
    ElidedLabel *file_ = nullptr;
    QPushButton *save_report_ = nullptr;
    QLabel *email_dot_ = nullptr;
    ElidedLabel *email_ = nullptr;
    ElidedLabel *recipient_ = nullptr;
};

} // namespace orvalis
