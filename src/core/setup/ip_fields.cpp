#include "core/setup/ip_fields.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvalis {

const QStringList DEFAULTS_IP = {
    QStringLiteral("8.8.8.8"),         QStringLiteral("1.1.1.1"),
    QStringLiteral("8.8.4.4"),         QStringLiteral("9.9.9.9"),
    QStringLiteral("208.67.222.222"),  QStringLiteral("4.2.2.2"),
    QStringLiteral("76.76.2.0"),       QStringLiteral("94.140.14.14"),
    QStringLiteral("149.112.112.112"), QStringLiteral("185.228.168.9"),
};

QString default_ip(int i)
{
    if (i >= 0 && i < DEFAULTS_IP.size())
        return DEFAULTS_IP.at(i);
    return QStringLiteral("192.168.1.%1").arg(i + 1);
}

int parse_ip_count(const QString &text)
{
    const QString t0 = text.trimmed();
    // A whole number of any length: its sign and size are all that matter.
    static const QRegularExpression whole(QStringLiteral("^([+-]?)0*([0-9]+)$"));
    if (const auto m = whole.match(t0); m.hasMatch()) {
        const QString digits = m.captured(2);
        if (m.captured(1) == QLatin1String("-") || digits == QLatin1String("0"))
            return MIN_IPS;
        if (digits.size() > 2)
            return MAX_IPS;
        return std::clamp(digits.toInt(), MIN_IPS, MAX_IPS);
    }
    bool ok = false;
    const double v = t0.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return MIN_IPS;
    const double t = std::trunc(v);
    if (t < MIN_IPS)
        return MIN_IPS;
    if (t > MAX_IPS)
        return MAX_IPS;
    return int(t);
}

int grid_columns(int count) { return count <= 6 ? 2 : 3; }

} // namespace orvalis
