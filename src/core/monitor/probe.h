// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One reachability probe through the system's ping command. What ping is
// told and how its output reads are in ping_command.h, the same for every
// system; how its process starts and ends is the system's own
// (probe_posix.cpp, probe_windows.cpp).
#include <QString>

namespace orvalis {

// Runs `ping` once for `address`; true when it exits with 0 within 3 s (and,
// where the system needs it, its output tells of a reply). Never throws; any
// failure is false. Safe to call from any thread.
bool ping_host(const QString &address);

} // namespace orvalis
