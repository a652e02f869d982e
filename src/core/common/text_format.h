// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Time stamps, fixed-point numbers and line ends, shared by every subsystem.
#include <QDateTime>
#include <QString>

namespace orvalis {

// Fixed-point with `decimals` digits, exact halves to the even neighbour
// (as printf does with a double), always with a point as the separator and
// no digit grouping, whatever the locale. Non-finite values are written as
// "0".
QString fmt_fixed(double value, int decimals);

// A whole number in decimal digits, no grouping, whatever the locale.
QString fmt_count(qint64 value);

QString clock_time(const QDateTime &t); // "%H:%M:%S"
QString full_stamp(const QDateTime &t); // "%Y-%m-%d %H:%M:%S"
QString file_stamp(const QDateTime &t); // "%Y%m%d_%H%M%S"

// Seconds from a to b as a real number.
double seconds_between(const QDateTime &a, const QDateTime &b);

// The platform's native line end: "\r\n" on Windows, "\n" elsewhere.
QString native_line_end();

// Replaces every "\n" of `text` by the native line end.
QString to_native_line_ends(const QString &text);

} // namespace orvalis
