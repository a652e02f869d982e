// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/window_placement.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "core/common/window_fit.h"

namespace orvalis {

void place_on_screen(QWidget &window)
{
    // The native window is made now, so that the frame the system will put
    // around it is known (on Windows; X11 tells it only once it is shown).
    window.winId();
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    const QWindow *handle = window.windowHandle();
    const WindowFit fit = fit_window(screen->availableGeometry(),
                                     handle ? handle->frameMargins() : QMargins());
    window.setMinimumSize(fit.minimum);
    window.setGeometry(fit.geometry);
}

} // namespace orvalis
