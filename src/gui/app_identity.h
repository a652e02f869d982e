// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's name, desktop entry and window icon, as the desktop sees
// them. Called once, right after the QApplication is made.

namespace orvalis {

// Names the application "orvalis" (so its configuration folder is
// ~/.config/orvalis whatever the executable is called), ties its windows to
// the installed desktop entry and gives every window the program's icon.
void set_application_identity();

} // namespace orvalis
