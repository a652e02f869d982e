// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The number fields take a plain decimal number as typed: an optional sign,
// digits with an optional point, an optional exponent ("-12.5e+3").
#include <QStringView>

#include <optional>

namespace orvalis {

// The pieces of such a number, as views into the text read.
struct DecimalParts {
    QStringView sign; // "", "+" or "-"
    QStringView whole; // digits before the point, maybe none
    QStringView fraction; // digits after the point, maybe none
    QStringView exponent_sign; // "", "+" or "-"
    QStringView exponent; // the exponent's digits; none without one
    bool has_digits() const { return !whole.isEmpty() || !fraction.isEmpty(); }
};

// The pieces of `text` when the whole of it is
// [+-]? [0-9]* (. [0-9]*)? ([eE] [+-]? [0-9]+)?
// with ASCII digits only; nothing otherwise. A number needs has_digits()
// besides: "", "+" and "." match the pattern.
std::optional<DecimalParts> split_decimal(QStringView text);

} // namespace orvalis
