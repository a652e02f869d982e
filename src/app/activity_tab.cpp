/*
 * Empty bodies for the activity log's methods: calling them changes nothing.
 */
#include "app/main_app.h"

namespace orvalis {

void MainApp::_build_tab_activity() {}
void MainApp::log(const QString &, LogTag) {}
void MainApp::_save_activity_log() {}
void MainApp::_clear_activity_log() {}

} // namespace orvalis
