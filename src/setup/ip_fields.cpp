/*
 * Supplies preset addresses, turns a typed count into a whole number within MIN_IPS and MAX_IPS,
 * and picks a column count.
 */
#include "setup/ip_fields.h"

#include <cmath>

namespace orvalis {

const QStringList DEFAULTS_IP = {
    QStringLiteral("8.8.8.8"),        QStringLiteral("1.1.1.1"),
    QStringLiteral("8.8.4.4"),        QStringLiteral("9.9.9.9"),
    QStringLiteral("208.67.222.222"), QStringLiteral("4.2.2.2"),
    QStringLiteral("76.76.2.0"),      QStringLiteral("94.140.14.14"),
    QStringLiteral("149.112.112.112"), QStringLiteral("185.228.168.9"),
};

QString default_ip(int i)
{
    if (i >= 0 && i < DEFAULTS_IP.size())
        return DEFAULTS_IP.at(i);
    // Index 10 is the first past the list and gives 192.168.1.11.
    return QStringLiteral("192.168.1.%1").arg(i + 1);
}

int parse_ip_count(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return MIN_IPS;
    // The limits are compared as doubles because converting something like 1e300 to int first
    // would be undefined. A typed 3.9 counts as 3.
    const double t = std::trunc(v);
    if (t < MIN_IPS)
        return MIN_IPS;
    if (t > MAX_IPS)
        return MAX_IPS;
    return int(t);
}

int grid_columns(int count)
{
    return count <= 6 ? 2 : 3;
}

} // namespace orvalis
