/*
 * The building, refresh and scroll steps return at once, and _lf gives a null box. The form reads
 * as a count of one, an empty address list and null name and duration strings.
 */
#include "app/main_app.h"

namespace orvalis {

void MainApp::_build_tab_test() {}
void MainApp::_sec_count() {}
void MainApp::_sec_ip_fields() {}
void MainApp::_sec_params() {}
void MainApp::_sec_buttons() {}
void MainApp::_sec_cards() {}
void MainApp::_sec_result() {}
QGroupBox *MainApp::_lf(const QString &) { return nullptr; }
void MainApp::_refresh_ip_fields() {}
void MainApp::_sync_scroll() {}
void MainApp::_scroll_tab1_units(int) {}
int MainApp::ip_count_var() const { return 1; }
QStringList MainApp::ip_vars() const { return {}; }
QString MainApp::logfile_var() const { return {}; }
QString MainApp::duration_var() const { return {}; }

} // namespace orvalis
