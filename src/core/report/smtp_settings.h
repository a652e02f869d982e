// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The SMTP values an e-mail or test thread works with, copied from the form on
// the UI thread when the thread starts.
#include <QList>
#include <QSslCertificate>
#include <QString>

namespace orvalis {

// What the e-mail form holds until the user changes it.
inline const QString DEFAULT_SMTP_SERVER = QStringLiteral("smtp.gmail.com");
inline const QString DEFAULT_SMTP_PORT = QStringLiteral("587");
inline const QString DEFAULT_SMTPS_PORT = QStringLiteral("465");
inline const QString PROTO_STARTTLS = QStringLiteral("STARTTLS");
inline const QString PROTO_SSL = QStringLiteral("SSL");
inline constexpr int DEFAULT_SMTP_TIMEOUT_MS = 10000;

struct SmtpSettings {
    QString server; // trimmed
    QString port; // trimmed text, read as a number when connecting
    QString protocol; // "SSL" means implicit TLS; anything else STARTTLS
    QString sender; // trimmed: login, From and envelope sender
    QString password; // exactly as typed
    QString recipient; // trimmed: To and the one envelope recipient
    // Certificates to trust instead of the system store; empty means the
    // system store (what the program uses). Tests put their own CA here.
    QList<QSslCertificate> trusted_cas;
    // Limit for connecting and for every read and write.
    int timeout_ms = DEFAULT_SMTP_TIMEOUT_MS;
};

} // namespace orvalis
