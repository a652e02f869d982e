#pragma once

namespace orvalis {

// Whole scroll units for a wheel delta: trunc(-delta / 120); positive scrolls down.
int wheel_units(int delta);

} // namespace orvalis
