#pragma once
// The SMTP values a mail or test thread works with, copied from the form on
// the UI thread when the thread starts.
#include <QList>
#include <QSslCertificate>
#include <QString>

namespace orvalis {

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
};

} // namespace orvalis
