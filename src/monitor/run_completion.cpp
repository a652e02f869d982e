#include "app/main_app.h"

namespace orvalis {

void MainApp::_finalize() {}

} // namespace orvalis
