// SPDX-License-Identifier: GPL-3.0-or-later

// The OAuth login of the Windows program through its window: the sign-in
// through the browser seam (a browser in this process that follows the
// local authorization server's redirect to the loopback listener), the code
// traded through Windows' own TLS (schannel) and the system's certificate
// store, the connection test and a run's result e-mail with XOAUTH2, and a
// start again on the same settings file; then the refusals (an error
// redirect, a wrong state, a revoked refresh token). scripts/windows/test
// starts the servers beside Wine and puts their CA among the prefix's
// trusted roots; their ports come in ORVALIS_TOKENS_* and ORVALIS_SMTP_*.
#include <QtTest>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app_fixture.h"
#include "core/report/oauth_refresh.h"
#include "core/report/oauth_sign_in.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"
#include "email_widgets.h"
#include "gui/email_settings_page.h"
#include "in_dir.h"
#include "loopback_browser.h"
#include "setup_parts.h"
#include "status_parts.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {

const QString SENDER = QStringLiteral("mittente@example.test");
const QString DEST = QStringLiteral("noc@example.test");

QString env(const char *name) { return qEnvironmentVariable(name); }

QString token_base(const char *server)
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(env(server));
}

QJsonObject delivered(int n)
{
    QFile f(QDir(env("ORVALIS_SMTP_BEARER_DUMP")).filePath(QStringLiteral("msg-%1.json").arg(n)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A window whose browser is the loopback one, with the system's store
// (where the test CA is) for every TLS connection.
struct Window {
    std::shared_ptr<BrowserVisit> visit = std::make_shared<BrowserVisit>();
    std::unique_ptr<AppFixture> f;

    explicit Window(const QString &config_file = {})
    {
        AppSeams seams;
        seams.probe = [](const QString &) { return true; };
        seams.now = [] { return QDateTime::currentDateTime(); };
        seams.config_file = config_file;
        seams.sign_in.open_browser = loopback_browser(visit, {});
        seams.sign_in.timeout_ms = 60000;
        f = std::make_unique<AppFixture>(std::move(seams));
    }
    MainWindow &app() { return *f->app; }
    EmailWidgets w() { return EmailWidgets(app().email()); }
};

// The e-mail tab filled for "Altro" with the token server `tokens`.
void fill(const EmailWidgets &w, const char *tokens)
{
    w.enabled->click();
    w.login_oauth->click();
    w.provider->setCurrentIndex(2);
    Q_EMIT w.provider->activated(2);
    w.server->setText(QStringLiteral("127.0.0.1"));
    w.port->setText(env("ORVALIS_SMTP_BEARER_PORT"));
    w.user->setText(SENDER);
    w.to->setText(DEST);
    w.client_id->setText(QStringLiteral("client-1"));
    w.auth_url->setText(token_base(tokens) + QStringLiteral("authorize"));
    w.token_url->setText(token_base(tokens) + QStringLiteral("token"));
    w.scope->setText(QStringLiteral("smtp"));
}

} // namespace

class TestWindowsOAuth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (env("ORVALIS_TOKENS_OK_PORT").isEmpty())
            QSKIP("no local token and SMTP servers (scripts/windows/test starts them)");
    }

    void signs_in_tests_and_sends_with_xoauth2()
    {
        Window one;
        const EmailWidgets w = one.w();
        fill(w, "ORVALIS_TOKENS_OK_PORT");
        w.sign_in->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.sign_in_status->text(),
                                  QStringLiteral("✔  Accesso eseguito come ") + SENDER, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(one.visit->done, 20000);
        QVERIFY2(one.visit->page.contains(SIGN_IN_DONE_PAGE.toUtf8()),
                 qPrintable(one.visit->failure + QString::fromUtf8(one.visit->page)));
        const QUrlQuery asked(one.visit->opened.value(0));
        QCOMPARE(asked.queryItemValue(QStringLiteral("code_challenge_method")),
                 QStringLiteral("S256"));
        QVERIFY(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("http://127.0.0.1:")));

        // The connection test: a fresh access token, then AUTH XOAUTH2.
        w.test->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.test->isEnabled(), 60000);
        QCOMPARE(w.test_status->text(), QStringLiteral("✔  Connessione riuscita"));

        w.save->click();
        const QString file = one.f->path(QStringLiteral("orvalis_config.json"));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY(bytes.contains("\"smtp_login\": \"oauth2\""));
        QVERIFY(!bytes.contains("rt-win-0815"));

        // A run's result e-mail.
        InDir in(one.f->dir.path());
        start_short_run(one.app(), QStringLiteral("esito.txt"));
        QVERIFY(one.f->dialogs->errors.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(
            status_part(one.app(), "email_status")->text().startsWith("✔  Inviata alle "),
            qPrintable(status_part(one.app(), "email_status")->text()), 60000);
        const QJsonObject got = delivered(1);
        QCOMPARE(got[QStringLiteral("login")].toString(), QStringLiteral("xoauth2:") + SENDER);
        QCOMPARE(got[QStringLiteral("rcpt_tos")].toArray(), QJsonArray({DEST}));

        // The program started again on the same file: still signed in.
        Window again(file);
        const EmailWidgets w2 = again.w();
        QVERIFY(again.app().email().signed_in());
        QCOMPARE(w2.sign_in_status->text(), QStringLiteral("✔  Accesso eseguito come ") + SENDER);
        QVERIFY(w2.login_oauth->isChecked());
    }

    void refused_sign_ins_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("failure");
        QTest::newRow("an error redirect")
            << "ORVALIS_TOKENS_DENY_PORT"
            << "accesso rifiutato dal provider (access_denied: The user declined)";
        QTest::newRow("a wrong state")
            << "ORVALIS_TOKENS_FORGED_PORT"
            << "risposta di accesso non valida (state diverso da quello inviato)";
    }
    void refused_sign_ins()
    {
        QFETCH(QString, server);
        QFETCH(QString, failure);
        Window one;
        const EmailWidgets w = one.w();
        fill(w, qPrintable(server));
        w.sign_in->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.sign_in_status->text(), QStringLiteral("✖  ") + failure, 60000);
        QVERIFY(!one.app().email().signed_in());
        QTRY_VERIFY_WITH_TIMEOUT(one.visit->done, 20000);
        QVERIFY2(one.visit->page.contains(failure.toUtf8()), one.visit->page.constData());
    }

    // The provider revoked the sign-in kept in the file: the connection
    // test says so on both lines, a run's e-mail fails with the same words
    // and offers a new sign-in, and the next start is not signed in.
    void a_revoked_sign_in()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("orvalis_config.json"));
        EmailSettings s;
        s.smtp_server = QStringLiteral("127.0.0.1");
        s.smtp_port = env("ORVALIS_SMTP_BEARER_PORT");
        s.smtp_user = SENDER;
        s.smtp_to = DEST;
        s.email_enabled = true;
        s.saved_at = QStringLiteral("2025-03-01 08:00:00");
        s.smtp_login = SMTP_LOGIN_OAUTH2;
        s.oauth_provider = OAUTH_OTHER;
        s.oauth_client_id = QStringLiteral("client-1");
        s.oauth_auth_url = token_base("ORVALIS_TOKENS_REVOKED_PORT") + QStringLiteral("authorize");
        s.oauth_token_url = token_base("ORVALIS_TOKENS_REVOKED_PORT") + QStringLiteral("token");
        s.oauth_scope = QStringLiteral("smtp");
        s.oauth_refresh_enc = scramble(QStringLiteral("rt-revoked"));
        s.oauth_account = SENDER;
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(write_settings_json(s));
        out.close();

        Window one(file);
        const EmailWidgets w = one.w();
        QVERIFY(one.app().email().signed_in());
        w.test->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.test->isEnabled(), 60000);
        QCOMPARE(w.test_status->text(), QStringLiteral("✖  ") + OAUTH_EXPIRED);
        QCOMPARE(w.sign_in_status->text(), QStringLiteral("✖  ") + OAUTH_EXPIRED);
        QVERIFY(!one.app().email().signed_in());

        Window again(file);
        QVERIFY(again.w().login_oauth->isChecked());
        QVERIFY(!again.app().email().signed_in());
        QCOMPARE(again.w().sign_in_status->text(), QStringLiteral("Accesso non eseguito."));
        // Without a sign-in the run does not start.
        again.app().start_run();
        QCOMPARE(again.f->dialogs->errors.value(0).second, OAUTH_SIGN_IN_FIRST);

        // The same refusal met by a run's e-mail.
        Window third(file);
        QFile in_file(file);
        QVERIFY(in_file.open(QIODevice::WriteOnly));
        in_file.write(write_settings_json(s)); // signed in once more
        in_file.close();
        third.app().email().load_settings();
        QVERIFY(third.app().email().signed_in());
        third.f->dialogs->answer_yes = false;
        InDir in(dir.path());
        start_short_run(third.app(), QStringLiteral("esito.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(status_part(third.app(), "email_status")->text(),
                                  QStringLiteral("✖  Errore invio: ") + OAUTH_EXPIRED, 60000);
        QCOMPARE(third.f->dialogs->questions.value(0).first,
                 QStringLiteral("Accesso OAuth scaduto"));
        QVERIFY(!third.app().email().signed_in());
    }
};

QTEST_MAIN(TestWindowsOAuth)
#include "test_windows_oauth.moc"
