// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The five tags of the activity log (the window gives each its look).
#include <QString>

namespace orvalis {

enum class LogTag { ok, error, info, warning, header };

// "[HH:MM:SS] message\n" for a line added at clock time `clock`.
QString format_log_line(const QString &clock, const QString &message);

} // namespace orvalis
