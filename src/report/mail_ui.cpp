/*
 * Mail steps that return at once without reading their arguments; the SMTP settings come back
 * default-built.
 */
#include "app/main_app.h"

namespace orvalis {

void MainApp::_closing_email_step() {}
void MainApp::_send_email(const QString &, const RunSnapshot &, const SmtpSettings &) {}
void MainApp::_test_smtp() {}
void MainApp::_do_test_smtp(const SmtpSettings &) {}
SmtpSettings MainApp::smtp_settings() const { return {}; }

} // namespace orvalis
