/*
 * Run-control members of MainApp: validation yields no address list, the others return at once.
 */
#include "app/main_app.h"

namespace orvalis {

std::optional<QStringList> MainApp::_validate() { return std::nullopt; }
void MainApp::start_test() {}
void MainApp::toggle_pause() {}
void MainApp::stop_test() {}
void MainApp::_test_ip(const QString &, double) {}

} // namespace orvalis
