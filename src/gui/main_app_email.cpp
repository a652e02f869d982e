// SPDX-License-Identifier: GPL-3.0-or-later

// The result e-mail's settings as the window hands them over, and the SMTP
// connection test. The work itself is in email_delivery: here the values are
// copied on the UI thread, a detached thread does the network work, and its
// outcome comes back as closures that run on the UI thread.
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

std::optional<SmtpSettings> MainApp::_result_email() const
{
    if (!email_enabled_var())
        return std::nullopt;
    return smtp_settings();
}

void MainApp::_closing_email_step(const QString &logfile_path)
{
    _closing_email_step(logfile_path, snapshot_of(session(), now()));
}

void MainApp::_closing_email_step(const QString &logfile_path, const RunSnapshot &run)
{
    if (const auto s = _result_email(); s && !logfile_path.isEmpty())
        controller_->send_email(logfile_path, run, *s);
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
