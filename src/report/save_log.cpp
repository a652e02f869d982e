/*
 * Gives the caller a null QString and writes nothing to disk.
 */
#include "app/main_app.h"

namespace orvalis {

QString MainApp::_save_log() { return {}; }

} // namespace orvalis
