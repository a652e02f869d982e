// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/log/log_tag.h"

namespace orvalis {

// The text goes in unescaped: a "\n" inside `message` starts another log line.
QString format_log_line(const QString &clock, const QString &message)
{
    return QLatin1Char('[') + clock + QLatin1String("] ") + message + QLatin1Char('\n');
}

} // namespace orvalis
