// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/wheel.h"

namespace orvalis {

int wheel_units(int delta)
{
    return int(-double(delta) / 120.0); // conversion truncates toward zero
}

} // namespace orvalis
