// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/text_format.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace orvalis {

QString fmt_fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    if (decimals < 0)
        decimals = 6; // as printf takes a negative precision
    // std::to_chars reads no locale: the separator is always a point. It
    // writes the exact binary value rounded to `decimals`, halves to even.
    // Room for the 309 digits of the largest double, sign, point, decimals.
    std::vector<char> buf(size_t(decimals) + 320);
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                 std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buf.data(), qsizetype(r.ptr - buf.data()));
}

QString fmt_count(qint64 value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

QString clock_time(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }
QString full_stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString file_stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

double seconds_between(const QDateTime &a, const QDateTime &b)
{
    return double(a.msecsTo(b)) / 1000.0;
}

QString native_line_end()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString to_native_line_ends(const QString &text)
{
    const QString eol = native_line_end();
    if (eol == QLatin1String("\n"))
        return text;
    QString out = text;
    out.replace(QLatin1Char('\n'), eol);
    return out;
}

} // namespace orvalis
