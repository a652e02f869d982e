/*
 * Both functions ignore their arguments: pings fail, argument lists are empty.
 */
#include "monitor/probe.h"

namespace orvalis {

bool ping_host(const QString &) { return false; }
QStringList ping_argv(const QString &, const QString &) { return {}; }

} // namespace orvalis
