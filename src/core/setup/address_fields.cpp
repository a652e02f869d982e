// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/setup/address_fields.h"

#include "core/common/decimal_text.h"

#include <algorithm>

namespace orvalis {

const QStringList DEFAULT_ADDRESSES = {
    QStringLiteral("8.8.8.8"),         QStringLiteral("1.1.1.1"),
    QStringLiteral("8.8.4.4"),         QStringLiteral("9.9.9.9"),
    QStringLiteral("208.67.222.222"),  QStringLiteral("4.2.2.2"),
    QStringLiteral("76.76.2.0"),       QStringLiteral("94.140.14.14"),
    QStringLiteral("149.112.112.112"), QStringLiteral("185.228.168.9"),
};

QString default_address(int i)
{
    if (i >= 0 && i < DEFAULT_ADDRESSES.size())
        return DEFAULT_ADDRESSES.at(i);
    return QStringLiteral("192.168.1.%1").arg(i + 1);
}

namespace {

// A decimal exponent's digits as a number, saturated at a billion either
// way: beyond that only its sign matters.
qint64 exponent_value(QStringView sign, QStringView digits)
{
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    const qint64 e = digits.size() - first > 9 ? 1'000'000'000 : digits.sliced(first).toLongLong();
    return sign == u"-" ? -e : e;
}

} // namespace

int parse_address_count(const QString &text)
{
    // Read as decimal text, so neither a double's range nor its precision
    // changes the whole part.
    const QString t = text.trimmed();
    const auto parts = split_decimal(t);
    if (!parts || !parts->has_digits())
        return MIN_ADDRESSES;
    const QString digits = parts->whole.toString() + parts->fraction.toString();
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    if (first == digits.size() || parts->sign == u"-")
        return MIN_ADDRESSES; // zero or negative
    // How many digits, from the first non-zero one, are before the point.
    const qint64 whole_digits = parts->whole.size() - first
                                + exponent_value(parts->exponent_sign, parts->exponent);
    if (whole_digits <= 0)
        return MIN_ADDRESSES; // below 1
    if (whole_digits > 2)
        return MAX_ADDRESSES; // 100 or more
    const int n =
        digits.mid(first, whole_digits).leftJustified(whole_digits, QLatin1Char('0')).toInt();
    return std::clamp(n, MIN_ADDRESSES, MAX_ADDRESSES);
}

int grid_columns(int count) { return count <= 6 ? 2 : 3; }

} // namespace orvalis
