// SPDX-License-Identifier: GPL-3.0-or-later

// SMTP with STARTTLS and implicit TLS through Windows' own TLS (schannel) and
// the system's certificate store, against the local test servers that
// scripts/windows/test starts beside Wine, after putting their CA among the
// prefix's trusted roots: their ports and the folders where they put what
// they received come in ORVALIS_SMTP_* variables.
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/report/smtp_client.h"

using namespace orvalis;

namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }

QJsonObject delivered(const QString &dump_dir, int n)
{
    QFile f(QDir(dump_dir).filePath(QStringLiteral("msg-%1.json").arg(n)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

const QByteArray MESSAGE = "From: mittente@example.test\r\nTo: dest@example.test\r\n"
                           "Subject: prova\r\n\r\nrisultato\r\n";

} // namespace

class TestWindowsSmtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (env("ORVALIS_SMTP_STARTTLS_PORT").isEmpty())
            QSKIP("no local SMTP servers (scripts/windows/test starts them)");
    }

    void sends_through_schannel_data()
    {
        QTest::addColumn<bool>("implicit_tls");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("dump");
        QTest::newRow("STARTTLS") << false << env("ORVALIS_SMTP_STARTTLS_PORT")
                                  << env("ORVALIS_SMTP_STARTTLS_DUMP");
        QTest::newRow("implicit TLS")
            << true << env("ORVALIS_SMTP_SSL_PORT") << env("ORVALIS_SMTP_SSL_DUMP");
    }
    void sends_through_schannel()
    {
        QFETCH(bool, implicit_tls);
        QFETCH(QString, port);
        QFETCH(QString, dump);
        SmtpClient client({QStringLiteral("127.0.0.1"), port.toUShort(), implicit_tls, {}});
        try {
            client.open();
            client.authenticate(QStringLiteral("mittente@example.test"), QStringLiteral("s3gr3to"));
            client.send_message(QStringLiteral("mittente@example.test"),
                                QStringLiteral("dest@example.test"), MESSAGE);
            client.quit();
        } catch (const SmtpFailure &f) {
            QFAIL(qPrintable(f.description));
        }
        const QJsonObject got = delivered(dump, 1);
        QCOMPARE(got.value(QStringLiteral("mail_from")).toString(),
                 QStringLiteral("mittente@example.test"));
        QCOMPARE(got.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(),
                 QStringList{QStringLiteral("dest@example.test")});
    }

    // The server's certificate is checked: one from a CA the system does
    // not trust is refused, and so is one of the trusted CA for another
    // host name.
    void a_certificate_that_does_not_hold_is_refused_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("unknown CA") << env("ORVALIS_SMTP_ROGUE_PORT");
        QTest::newRow("another host name") << env("ORVALIS_SMTP_OTHER_PORT");
    }
    void a_certificate_that_does_not_hold_is_refused()
    {
        QFETCH(QString, port);
        SmtpClient client({QStringLiteral("127.0.0.1"), port.toUShort(), true, {}});
        QString failure;
        try {
            client.open();
        } catch (const SmtpFailure &f) {
            failure = f.description;
        }
        QVERIFY2(!failure.isEmpty(), "the certificate was accepted");
    }
};

QTEST_GUILESS_MAIN(TestWindowsSmtp)
#include "test_windows_smtp.moc"
