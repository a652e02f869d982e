// SPDX-License-Identifier: GPL-3.0-or-later

// Which server, port and protocol the form takes when an OAuth login and a
// provider are chosen, by what the server field holds at that moment.
#include <QtTest>

#include "core/report/provider_server.h"
#include "core/report/smtp_settings.h"

using namespace orvalis;

// Runs server_for_provider() over a table of providers and server-field texts and checks what it
// offers to fill in. The _data method supplies the rows, and Qt Test calls the test method once
// for each of them. An empty expected server stands for no fill at all; otherwise the fill must
// hold that server together with the default port and STARTTLS.
class TestProviderServer : public QObject {
    Q_OBJECT
private slots:
    void fills_the_providers_server_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("current"); // the server field
        QTest::addColumn<QString>("server"); // empty: nothing changes
        const QString ms = QStringLiteral("smtp.office365.com");
        const QString gmail = QStringLiteral("smtp.gmail.com");
        QTest::newRow("Microsoft over the form's default")
            << OAUTH_MICROSOFT << DEFAULT_SMTP_SERVER << ms;
        // A field that holds nothing but blanks counts as empty and may be filled.
        QTest::newRow("Microsoft over an empty field") << OAUTH_MICROSOFT << "  " << ms;
        QTest::newRow("Google over Microsoft's") << OAUTH_GOOGLE << ms << gmail;
        // The comparison ignores case and the blank at the end, so this text still counts as
        // Google's own server and is replaced.
        QTest::newRow("Microsoft over Google's, in capitals")
            << OAUTH_MICROSOFT << "SMTP.Gmail.com " << ms;
        QTest::newRow("Microsoft over its own") << OAUTH_MICROSOFT << ms << ms;
        QTest::newRow("a server the user typed stays") << OAUTH_MICROSOFT << "mail.contoso.example"
                                                       << "";
        QTest::newRow("also for Google") << OAUTH_GOOGLE << "127.0.0.1"
                                         << "";
        QTest::newRow("Altro has no server") << OAUTH_OTHER << DEFAULT_SMTP_SERVER << "";
        QTest::newRow("an unknown provider has none") << "nessuno"
                                                      << ""
                                                      << "";
    }
    void fills_the_providers_server()
    {
        QFETCH(QString, provider);
        QFETCH(QString, current);
        QFETCH(QString, server);
        const std::optional<SmtpServerFill> fill = server_for_provider(provider, current);
        // Returning here keeps such a row from dereferencing an empty optional below.
        if (server.isEmpty()) {
            QVERIFY(!fill);
            return;
        }
        QVERIFY(fill);
        QCOMPARE(*fill, (SmtpServerFill{server, DEFAULT_SMTP_PORT, PROTO_STARTTLS}));
    }
};

QTEST_GUILESS_MAIN(TestProviderServer)
#include "test_provider_server.moc"
