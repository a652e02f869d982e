#pragma once
// One reachability probe through the system's ping command.
#include <QString>
#include <QStringList>

namespace orvalis {

// Runs `ping` once for `address`; true when it exits with 0 within 3 s.
// Never throws; any failure is false. Safe to call from any thread.
bool ping_host(const QString &address);

// The argument vector (program name first) for the system named `os_name`,
// or an empty list when the address must not reach ping at all.
QStringList ping_argv(const QString &os_name, const QString &address);

} // namespace orvalis
