// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The system the program runs on, by name. What differs between systems is
// decided by small functions that take this name, so that every branch can
// be tried on any system.

#include <QString>

namespace orvalis {

// "Windows" on Windows; elsewhere the kernel's name ("linux", "darwin",
// "freebsd", ...).
QString system_name();

// Whether `os_name`, as system_name gives it, names Windows, or macOS
// ("darwin"). Case does not matter.
bool is_windows(const QString &os_name);
bool is_macos(const QString &os_name);

} // namespace orvalis
