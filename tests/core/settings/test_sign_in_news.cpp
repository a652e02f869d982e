// SPDX-License-Identifier: GPL-3.0-or-later

// What the provider says of a kept sign-in reaches the e-mail account
// straight from where it was heard, with no window in between: from a run's
// result e-mail (the run controller) and from the account's own SMTP
// connection test, whose outcome comes back on the UI thread. The token
// server listens on 127.0.0.1; no SMTP server answers, since the refresh
// comes first.
#include <QtTest>

#include <QSignalSpy>
#include <QTcpServer>

#include "core/records/run_records.h"
#include "core/report/oauth_refresh.h"
#include "core/run/run_controller.h"
#include "core/settings/email_account.h"
#include "core/settings/scramble.h"
#include "smtp_test_env.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {

const SignIn KEPT{QStringLiteral("rt-kept"), QStringLiteral("anna@example.org")};

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A loopback port where nothing listens: the SMTP connection is refused at
// once, after the refresh.
quint16 closed_port()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost) ? s.serverPort() : quint16(1);
}

} // namespace

class TestSignInNews : public QObject {
    Q_OBJECT

    TestPki pki_;
    QTemporaryDir work_;

    // The OAuth form of a provider whose token endpoint is `port`.
    static EmailForm form(quint16 token_port)
    {
        EmailForm f;
        f.enabled = true;
        f.server = QStringLiteral("127.0.0.1");
        f.port = QString::number(closed_port());
        f.sender = QStringLiteral("anna@example.org");
        f.recipient = QStringLiteral("noc@example.org");
        f.oauth = true;
        f.login.provider = OAUTH_OTHER;
        f.login.client_id = QStringLiteral("client-1");
        f.login.auth_url = QStringLiteral("https://127.0.0.1:%1/authorize").arg(token_port);
        f.login.token_url = QStringLiteral("https://127.0.0.1:%1/token").arg(token_port);
        f.login.scope = QStringLiteral("smtp");
        return f;
    }

    bool start_tokens(ServerProcess &srv, const QString &mode)
    {
        QString err;
        const bool ok = srv.start(QStringLiteral("token_server.py"),
                                  QStringList{"--mode", mode, "--lifetime", "60"}
                                      + pki_.cert_args(QStringLiteral("srv")),
                                  &err);
        if (!ok)
            qWarning() << err;
        return ok;
    }

private slots:
    void initTestCase()
    {
        QString err;
        QVERIFY2(pki_.make(&err), qPrintable(err));
    }

    void the_news_reaches_the_account_data()
    {
        QTest::addColumn<QString>("from"); // "e-mail" or "test"
        QTest::addColumn<QString>("mode"); // the token server's
        for (const char *from : {"e-mail", "test"}) {
            QTest::addRow("%s, renewed", from) << from << "rotate";
            QTest::addRow("%s, refused", from) << from << "expired";
        }
    }
    void the_news_reaches_the_account()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        QFETCH(QString, from);
        QFETCH(QString, mode);
        const bool refused = mode == QLatin1String("expired");
        ServerProcess tokens;
        QVERIFY(start_tokens(tokens, mode));

        // An account signed in as the settings file keeps it.
        QTemporaryDir dir;
        EmailAccountSeams seams;
        seams.config = ConfigChoice{dir.filePath(CONFIG_FILE_NAME), false};
        seams.smtp_trusted_cas = pki_.ca();
        seams.smtp_timeout_ms = 10000;
        EmailAccount account(seams);
        account.signed_in_as(KEPT);
        const EmailForm f = form(tokens.port());
        QCOMPARE(account.save(f).tone, Tone::ok);
        QSignalSpy refusals(&account, &EmailAccount::sign_in_refused);
        QSignalSpy tested(&account, &EmailAccount::connection_tested);

        RunController controller;
        controller.set_email_account(&account);
        QSignalSpy failed(&controller, &RunController::email_failed);
        QSignalSpy sign_in_needed(&controller, &RunController::oauth_sign_in_needed);
        if (from == QLatin1String("e-mail")) {
            const QString report = work_.filePath(QStringLiteral("report-%1.txt").arg(mode));
            QFile r(report);
            QVERIFY(r.open(QIODevice::WriteOnly));
            r.write("report\n");
            r.close();
            controller.send_email(report, RunSnapshot{}, account.smtp_settings(f));
            QVERIFY(failed.wait(30000)); // no SMTP server: the e-mail does not go
            QCOMPARE(sign_in_needed.size(), refused ? 1 : 0);
        } else {
            account.test_connection(f);
            QVERIFY(tested.wait(30000));
            QCOMPARE(tested.at(0).at(0).value<AccountNote>().tone, Tone::failed);
            if (refused)
                QCOMPARE(tested.at(0).at(0).value<AccountNote>().text,
                         QStringLiteral("✖  ") + OAUTH_EXPIRED);
        }
        QCOMPARE(refusals.size(), refused ? 1 : 0);

        // In memory and in the file, without a save.
        const SignIn now = refused ? SignIn{} : SignIn{QStringLiteral("rt-2"), KEPT.account};
        QCOMPARE(account.sign_in(), now);
        const auto saved = read_settings_json(read(seams.config.file));
        QVERIFY(std::holds_alternative<EmailSettings>(saved));
        const EmailSettings &s = std::get<EmailSettings>(saved);
        QCOMPARE(unscramble(s.oauth_refresh_enc).value_or(QStringLiteral("?")), now.refresh_token);
        QCOMPARE(s.oauth_account, now.account);
        // And so at the next start.
        EmailAccount restarted(seams);
        AccountNote note;
        QVERIFY(restarted.load(note));
        QCOMPARE(restarted.sign_in(), now);
    }
};

QTEST_MAIN(TestSignInNews)
#include "test_sign_in_news.moc"
