/*
 * Building and updating cards return at once, so neither call changes a widget.
 */
#include "app/main_app.h"

namespace orvalis {

void MainApp::_build_cards(const QStringList &) {}
void MainApp::_update_card(const QString &, const QString &, const QString &, qint64, qint64,
                           const QString &, const QString &) {}

} // namespace orvalis
