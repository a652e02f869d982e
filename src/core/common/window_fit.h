// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the main window opens and how small it can be made, from the
// screen's work area: pure, so that every screen can be tried anywhere.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace orvalis {

// The main window's size at start and the least it can be made where the
// screen has room for it, in logical pixels, without the window frame.
inline constexpr QSize WINDOW_START_SIZE{980, 900};
inline constexpr QSize WINDOW_MIN_SIZE{820, 660};

struct WindowFit {
    QRect geometry; // the window without its frame
    QSize minimum;
};

// The window on a screen whose work area (the screen less the taskbar and
// docks) is `work_area`, with `frame` the window system's frame around the
// window (title bar and borders), all in logical pixels. The window opens
// at its start size where the work area holds it with its frame, otherwise
// at the size it holds, never smaller than the minimum size; it is centred
// in the work area. Only a work area too small for the minimum size itself
// (a 1920x1080 screen at 150 % with a taskbar) lowers the minimum to what it
// holds, so that the frame, the title bar and the window's bottom stay on
// the screen.
WindowFit fit_window(const QRect &work_area, const QMargins &frame);

} // namespace orvalis
