// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace orvalis {

// Whole scroll units for a wheel delta: trunc(-delta / 120); positive scrolls down.
int wheel_units(int delta);

} // namespace orvalis
