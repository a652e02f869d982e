// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A decimal number as typed, read digit by digit without floating point:
// the exact reference the number fields' parsers are checked against.
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orvalis::fuzz {

struct DecimalText {
    bool negative = false;
    // The significant digits, without leading or trailing zeros; empty for 0.
    QString digits;
    // The value is 0.digits × 10^point.
    std::int64_t point = 0;
};

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?, nothing else.
inline std::optional<DecimalText> read_decimal(const QString &t)
{
    auto digit = [&](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };
    DecimalText d;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        d.negative = t[i++] == u'-';
    QString mantissa;
    std::int64_t whole_digits = 0;
    while (digit(i)) {
        mantissa += t[i++];
        ++whole_digits;
    }
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (digit(i))
            mantissa += t[i++];
    }
    if (mantissa.isEmpty())
        return std::nullopt;
    std::int64_t exponent = 0;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool negative_exponent = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            negative_exponent = t[i++] == u'-';
        if (!digit(i))
            return std::nullopt;
        while (digit(i)) {
            // Beyond a billion the answer no longer changes.
            exponent = std::min<std::int64_t>(exponent * 10 + (t[i++].unicode() - u'0'),
                                              1000000000);
        }
        if (negative_exponent)
            exponent = -exponent;
    }
    if (i != t.size())
        return std::nullopt;
    qsizetype lead = 0;
    while (lead < mantissa.size() && mantissa[lead] == u'0')
        ++lead;
    qsizetype end = mantissa.size();
    while (end > lead && mantissa[end - 1] == u'0')
        --end;
    d.digits = mantissa.mid(lead, end - lead);
    d.point = whole_digits - lead + exponent;
    return d;
}

} // namespace orvalis::fuzz
