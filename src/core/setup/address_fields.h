// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Rules of the address grid of the test configuration tab.
#include <QString>
#include <QStringList>

namespace orvalis {

inline constexpr int MIN_ADDRESSES = 1;
inline constexpr int MAX_ADDRESSES = 20;

// The default addresses of positions 1 to 10.
extern const QStringList DEFAULT_ADDRESSES;

// Default text of the field at 0-based position i: DEFAULT_ADDRESSES, then
// "192.168.1.{i + 1}".
QString default_address(int i);

// The number of fields for the spin box's text: a decimal number (sign,
// digits with an optional point, optional exponent) truncated toward zero,
// anything else 1, clamped to 1..20. The number is read as decimal text, of
// any size and precision.
int parse_address_count(const QString &text);

// 2 columns up to 6 fields, 3 beyond.
int grid_columns(int count);

} // namespace orvalis
