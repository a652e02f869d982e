// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Colours of the live status table.
#include <QString>

namespace orvalis {

// Row background for a status colour: ROW_OK after C_OK, ROW_DOWN after
// C_ERR, ROW_BG for anything else. Colours are compared by value.
QString row_background(const QString &status_color);

} // namespace orvalis
