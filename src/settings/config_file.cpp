/*
 * Saving, loading and deleting return at once, leaving state untouched.
 */
#include "app/main_app.h"

namespace orvalis {

void MainApp::_save_config() {}
void MainApp::_load_config() {}
void MainApp::_delete_config() {}

} // namespace orvalis
