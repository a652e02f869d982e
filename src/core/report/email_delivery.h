// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The result e-mail and the SMTP connection test, as the e-mail and test
// threads run them. Everything here works on values handed over by the UI
// thread and touches no widget.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include "core/records/run_records.h"
#include "core/report/smtp_client.h"
#include "core/report/smtp_settings.h"

namespace orvalis {

// The port text as a decimal whole number from 1 to 65535, surrounding
// white space ignored; otherwise throws SmtpFailure ("porta non valida: …").
quint16 parse_smtp_port(const QString &text);

// What an OAuth login learnt on the way, for the UI thread to keep: the
// provider may hand out a new refresh token with the access token, and a
// refused refresh token means only a new sign-in helps.
struct OAuthUpdate {
    QString refresh_token; // the new one; empty: keep the old one
    bool sign_in_again = false;
};

// Opens an authenticated connection for `s` (implicit TLS when the protocol
// is exactly "SSL", else STARTTLS): with the password, or with OAuth
// through an access token refreshed first. With `test_only` it says QUIT,
// closes and returns nothing. Every failure is thrown as SmtpFailure.
// With OAuth, what the refresh learnt goes to `update` when given, failure
// or not.
std::unique_ptr<SmtpClient> connect_smtp(const SmtpSettings &s, bool test_only = false,
                                         OAuthUpdate *update = nullptr);

// "Risultato test di rete — {end stamp}".
QString result_email_subject(const QDateTime &end_time);

// The whole message for a finished run: HTML summary and the report file.
// Throws SmtpFailure when the report cannot be read or when the sender,
// recipient or subject holds a line break or NUL.
QByteArray compose_result_email(const QString &report_path, const RunSnapshot &run,
                                const SmtpSettings &s, const QString &boundary_tag = {});

// Composes, connects, sends and quits. Returns nothing on success, else the
// failure's description.
std::optional<QString> deliver_result_email(const QString &report_path, const RunSnapshot &run,
                                            const SmtpSettings &s, OAuthUpdate *update = nullptr);

// The connection test: nothing on success, else the failure's description.
std::optional<QString> test_smtp_connection(const SmtpSettings &s, OAuthUpdate *update = nullptr);

} // namespace orvalis
