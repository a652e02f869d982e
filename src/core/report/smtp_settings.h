// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The SMTP values an e-mail or test thread works with, copied from the form on
// the UI thread when the thread starts.
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <optional>

namespace orvalis {

// What the e-mail form holds until the user changes it.
inline const QString DEFAULT_SMTP_SERVER = QStringLiteral("smtp.gmail.com");
inline const QString DEFAULT_SMTP_PORT = QStringLiteral("587");
inline const QString DEFAULT_SMTPS_PORT = QStringLiteral("465");
inline const QString PROTO_STARTTLS = QStringLiteral("STARTTLS");
inline const QString PROTO_SSL = QStringLiteral("SSL");
inline constexpr int DEFAULT_SMTP_TIMEOUT_MS = 10000;

// The providers an OAuth 2.0 sign-in knows, by the names the settings file
// keeps.
inline const QString OAUTH_MICROSOFT = QStringLiteral("microsoft");
inline const QString OAUTH_GOOGLE = QStringLiteral("google");
inline const QString OAUTH_OTHER = QStringLiteral("other");
// The Microsoft tenant when none is typed: any work or school account.
inline const QString DEFAULT_TENANT = QStringLiteral("organizations");

// An OAuth 2.0 login to the SMTP server (XOAUTH2) instead of the password.
struct OAuthLogin {
    QString provider = OAUTH_MICROSOFT; // one of the OAUTH_ names
    QString client_id; // of the application the organisation registered
    QString client_secret; // Google's desktop clients have one; else empty
    QString tenant = DEFAULT_TENANT; // Microsoft only
    QString auth_url; // "Altro" only: typed by the user
    QString token_url; // "Altro" only
    QString scope; // "Altro" only
    QString refresh_token; // from the sign-in; empty: not signed in

    bool operator==(const OAuthLogin &) const = default;
};

struct SmtpSettings {
    QString server; // trimmed
    QString port; // trimmed text, read as a number when connecting
    QString protocol; // "SSL" means implicit TLS; anything else STARTTLS
    QString sender; // trimmed: login, From and envelope sender
    QString password; // exactly as typed; not used with OAuth
    // Set: log in with XOAUTH2, with an access token refreshed from it.
    std::optional<OAuthLogin> oauth;
    QString recipient; // trimmed: To and the one envelope recipient
    // Certificates to trust instead of the system store; empty means the
    // system store (what the program uses). Tests put their own CA here.
    QList<QSslCertificate> trusted_cas;
    // Limit for connecting and for every read and write.
    int timeout_ms = DEFAULT_SMTP_TIMEOUT_MS;
};

} // namespace orvalis
