// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/setup/form_check.h"

#include "core/common/decimal_text.h"
#include "core/common/system_name.h"
#include "core/monitor/ping_command.h"

#include <QSet>

#include <cmath>

namespace orvalis {

std::optional<double> parse_duration_minutes(const QString &text)
{
    const QString t = text.trimmed();
    const auto parts = split_decimal(t);
    if (!parts || !parts->has_digits())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // toDouble refuses values that overflow; those are not finite anyway.
    if (!ok || !std::isfinite(v) || !(v > 0.0))
        return std::nullopt;
    return v;
}

FormCheck check_run_form(const QStringList &address_texts, const QString &report_name,
                         const QString &duration)
{
    return check_run_form(address_texts, report_name, duration, system_name());
}

FormCheck check_run_form(const QStringList &address_texts, const QString &report_name,
                         const QString &duration, const QString &os_name)
{
    const QString title = QStringLiteral("Errore");
    FormCheck out;
    for (const QString &raw : address_texts) {
        const QString a = raw.trimmed();
        if (!a.isEmpty())
            out.addresses << a;
    }
    if (out.addresses.isEmpty()) {
        out.error = FormError{title, QStringLiteral("Inserire almeno un indirizzo IP.")};
        return out;
    }
    QSet<QString> seen;
    for (const QString &a : out.addresses) {
        if (seen.contains(a)) {
            out.error = FormError{title, QStringLiteral("Indirizzo IP ripetuto: %1.").arg(a)};
            return out;
        }
        seen.insert(a);
    }
    for (const QString &a : out.addresses) {
        if (!address_reaches_ping(os_name, a)) {
            out.error = FormError{title, QStringLiteral("Indirizzo IP non valido: %1.").arg(a)};
            return out;
        }
    }
    if (report_name.trimmed().isEmpty()) {
        out.error = FormError{title, QStringLiteral("Inserire il nome del file di log.")};
        return out;
    }
    if (!parse_duration_minutes(duration)) {
        out.error = FormError{title, QStringLiteral("La durata deve essere un numero positivo.")};
        return out;
    }
    return out;
}

} // namespace orvalis
