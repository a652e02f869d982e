// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/log/log_tag.h"
#include "core/common/palette.h"

namespace orvalis {

TagStyle tag_style(LogTag tag)
{
    switch (tag) {
    case LogTag::ok:
        return {C_OK, false};
    case LogTag::error:
        return {C_ERR, false};
    case LogTag::warning:
        return {C_WARN, false};
    case LogTag::header:
        return {C_HEAD, true};
    case LogTag::info:
        break;
    }
    return {C_INFO, false};
}

QString format_log_line(const QString &clock, const QString &message)
{
    return QLatin1Char('[') + clock + QLatin1String("] ") + message + QLatin1Char('\n');
}

} // namespace orvalis
