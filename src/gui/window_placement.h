// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Gives the main window, before it is first shown, the size and place
// fit_window chooses for the work area of the screen it opens on.

class QWidget;

namespace orvalis {

void place_on_screen(QWidget &window);

} // namespace orvalis
