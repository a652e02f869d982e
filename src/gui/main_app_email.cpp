// SPDX-License-Identifier: GPL-3.0-or-later

// The result e-mail and the SMTP connection test, as the window drives them.
// The work itself is in email_delivery: here the values are copied on the UI
// thread, a detached thread does the network work, and its outcome comes
// back as closures that run on the UI thread.
#include "gui/main_app.h"

#include <QLabel>
#include <QPushButton>

#include <thread>

#include "core/common/palette.h"
#include "core/common/text_format.h"
#include "core/report/email_delivery.h"
#include "core/report/html_summary.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

// Runs `body` on a detached thread, which never keeps the process alive and
// touches no widget: what it shows comes back through the UI channel.
void start_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

} // namespace

QString MainApp::_build_email_body(const RunSnapshot &run) { return build_email_body(run); }

std::unique_ptr<SmtpClient> MainApp::_connect_smtp(const SmtpSettings &s, bool test_only)
{
    return connect_smtp(s, test_only);
}

SmtpSettings MainApp::smtp_settings() const
{
    SmtpSettings s;
    s.server = smtp_server_var().trimmed();
    s.port = smtp_port_var().trimmed();
    s.protocol = smtp_proto_var();
    s.sender = smtp_user_var().trimmed();
    s.password = smtp_pass_var(); // exactly as typed
    s.recipient = smtp_to_var().trimmed();
    s.trusted_cas = seams().smtp_trusted_cas;
    s.timeout_ms = seams().smtp_timeout_ms.value_or(DEFAULT_SMTP_TIMEOUT_MS);
    return s;
}

void MainApp::_closing_email_step(const QString &logfile_path)
{
    _closing_email_step(logfile_path, snapshot_of(session, now()));
}

void MainApp::_closing_email_step(const QString &logfile_path, const RunSnapshot &run)
{
    if (!email_enabled_var() || logfile_path.isEmpty())
        return;
    const SmtpSettings s = smtp_settings();
    _set_email_status(QStringLiteral("Invio in corso\u2026"), C_WARN, s.recipient);
    log(QStringLiteral("Invio email in corso\u2026"), LogTag::warning);
    start_thread(
        [this, ui = channel(), logfile_path, run, s] { _send_email(logfile_path, run, s, ui); });
}

void MainApp::_send_email(const QString &logfile_path, const RunSnapshot &run,
                          const SmtpSettings &s, const std::shared_ptr<UiChannel> &ui)
{
    const std::optional<QString> failure = deliver_result_mail(logfile_path, run, s);
    if (!failure) {
        const QString to = s.recipient;
        ui->post([this, to] {
            _set_email_status(QStringLiteral("\u2714  Inviata alle ") + clock_time(now()), C_OK,
                              to);
            log(QStringLiteral("Email inviata con successo a ") + to, LogTag::ok);
        });
        return;
    }
    const QString why = *failure;
    ui->post([this, why] {
        _set_email_status(QStringLiteral("\u2716  Errore invio: ") + why, C_ERR);
        log(QStringLiteral("Errore invio email: ") + why, LogTag::error);
    });
}

void MainApp::_test_smtp()
{
    _smtp_status_lbl->setText(QStringLiteral("Connessione in corso\u2026"));
    set_colors(_smtp_status_lbl, C_WARN);
    _test_smtp_btn->setEnabled(false);
    const SmtpSettings s = smtp_settings();
    start_thread([this, ui = channel(), s] { _do_test_smtp(s, ui); });
}

void MainApp::_do_test_smtp(const SmtpSettings &s, const std::shared_ptr<UiChannel> &ui)
{
    const std::optional<QString> failure = test_smtp_connection(s);
    const QString text = failure ? QStringLiteral("\u2716  ") + *failure
                                 : QStringLiteral("\u2714  Connessione riuscita");
    const QString color = failure ? C_ERR : C_OK;
    ui->post([this, text, color] {
        _smtp_status_lbl->setText(text);
        set_colors(_smtp_status_lbl, color);
    });
    ui->post([this] { _test_smtp_btn->setEnabled(true); });
}

} // namespace orvalis
