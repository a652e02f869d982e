// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/window_fit.h"

#include <algorithm>

namespace orvalis {

namespace {

// `wanted` where `room` allows it, else `room`, never below `least`.
int fitted(int wanted, int room, int least) { return std::max(least, std::min(wanted, room)); }

} // namespace

WindowFit fit_window(const QRect &work_area, const QMargins &frame)
{
    // At least 1 even where the frame is larger than the work area, so that the sizes below stay
    // positive.
    const int room_w = std::max(1, work_area.width() - frame.left() - frame.right());
    const int room_h = std::max(1, work_area.height() - frame.top() - frame.bottom());
    // On a 1280x680 work area at (0, 0) with a frame of 8 left, 31 top, 8 right and 8 bottom, the
    // room is 1264x641: the minimum becomes 820x641 and the window opens 980x641 at (150, 31).
    const QSize minimum(std::min(WINDOW_MIN_SIZE.width(), room_w),
                        std::min(WINDOW_MIN_SIZE.height(), room_h));
    const int w = fitted(WINDOW_START_SIZE.width(), room_w, minimum.width());
    const int h = fitted(WINDOW_START_SIZE.height(), room_h, minimum.height());
    const int x = work_area.left() + frame.left() + (room_w - w) / 2;
    const int y = work_area.top() + frame.top() + (room_h - h) / 2;
    return {QRect(x, y, w, h), minimum};
}

} // namespace orvalis
