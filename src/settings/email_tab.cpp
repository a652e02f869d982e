/*
 * Stores only the protocol, which set_smtp_proto puts into smtp_proto_. Validation accepts without
 * looking at a field, e-mail reads as disabled and the text getters give null strings.
 */
#include "app/main_app.h"

namespace orvalis {

void MainApp::_build_tab_email() {}
void MainApp::_toggle_email_fields() {}
void MainApp::_proto_changed() {}
bool MainApp::_validate_email() { return true; }
bool MainApp::email_enabled_var() const { return false; }
QString MainApp::smtp_server_var() const { return {}; }
QString MainApp::smtp_port_var() const { return {}; }
void MainApp::set_smtp_proto(const QString &proto) { smtp_proto_ = proto; }
QString MainApp::smtp_user_var() const { return {}; }
QString MainApp::smtp_pass_var() const { return {}; }
QString MainApp::smtp_to_var() const { return {}; }

} // namespace orvalis
