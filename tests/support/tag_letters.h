// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Log tags as one letter each, for tables of expected tags: o(k) e(rror)
// i(nfo) w(arning) h(eader), "-" for untagged text.
#include <QByteArrayView>
#include <QChar>

#include <optional>

#include "core/log/log_tag.h"

namespace orvalis::testing {

inline QChar tag_letter(std::optional<LogTag> tag)
{
    return tag ? QLatin1Char("oeiwh"[int(*tag)]) : QLatin1Char('-');
}

// The tag of a letter; none for "-" or any other character.
inline std::optional<LogTag> tag_of_letter(QChar c)
{
    const qsizetype i = c.unicode() < 128 ? QByteArrayView("oeiwh").indexOf(char(c.unicode())) : -1;
    return i < 0 ? std::nullopt : std::optional<LogTag>(LogTag(i));
}

} // namespace orvalis::testing
