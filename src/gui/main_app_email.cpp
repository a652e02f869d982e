// SPDX-License-Identifier: GPL-3.0-or-later

// The result e-mail as the window hands it over: the settings come from the
// e-mail tab, the sending is the controller's (email_delivery does the work).
#include "gui/main_app.h"

#include "core/report/email_delivery.h"
#include "core/report/html_summary.h"
#include "gui/email_settings_page.h"

namespace orvalis {

QString MainApp::_build_email_body(const RunSnapshot &run) { return build_email_body(run); }

std::unique_ptr<SmtpClient> MainApp::_connect_smtp(const SmtpSettings &s, bool test_only)
{
    return connect_smtp(s, test_only);
}

void MainApp::_closing_email_step(const QString &logfile_path)
{
    _closing_email_step(logfile_path, snapshot_of(session(), now()));
}

void MainApp::_closing_email_step(const QString &logfile_path, const RunSnapshot &run)
{
    if (const auto s = email_->result_email(); s && !logfile_path.isEmpty())
        controller_->send_email(logfile_path, run, *s);
}

} // namespace orvalis
