// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The check of the test form before a run starts.
#include <QString>
#include <QStringList>

#include <optional>

namespace orvalis {

struct FormError {
    QString title;
    QString message;
};

// The addresses to monitor, or the first problem found.
struct FormCheck {
    QStringList addresses;
    std::optional<FormError> error;
};

// The duration field as minutes: a decimal number with optional sign, a
// point as separator and an optional exponent, surrounded by blanks at most;
// finite and greater than 0. Anything else gives nothing.
std::optional<double> parse_duration_minutes(const QString &text);

// Checks the form in this order: addresses (at least one non-blank), no
// address twice, no address the ping of the system named `os_name` would
// take for an option (see address_reaches_ping), report name, duration. The
// e-mail checks follow separately.
FormCheck check_run_form(const QStringList &address_texts, const QString &report_name,
                         const QString &duration, const QString &os_name);
// The same for the system this program runs on.
FormCheck check_run_form(const QStringList &address_texts, const QString &report_name,
                         const QString &duration);

} // namespace orvalis
