#include "core/common/text_format.h"

#include <cmath>
#include <cstdio>

namespace orvalis {

QString fmt_fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return QString::fromLatin1(buf);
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
