// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The five tags of the activity log and how each one looks.
#include <QString>

namespace orvalis {

enum class LogTag { ok, error, info, warning, header };

struct TagStyle {
    QString color; // #rrggbb
    bool bold = false;
};

// Colour and weight of a tag (Courier 9 for all; bold only for header).
TagStyle tag_style(LogTag tag);

// "[HH:MM:SS] message\n" for a line added at clock time `clock`.
QString format_log_line(const QString &clock, const QString &message);

} // namespace orvalis
