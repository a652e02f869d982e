// SPDX-License-Identifier: GPL-3.0-or-later

// The OAuth login end to end through the real window on a real X display:
// the e-mail tab filled from the keyboard, "Accedi…" pressed, the system
// browser opened by Qt through xdg-open (here a stand-in first on PATH that
// follows the local authorization server's redirect), then a run whose
// result e-mail logs in with XOAUTH2 to the local SMTP server, which hands
// the message to Python's email package. Then the refresh token revoked.
// Every server listens on 127.0.0.1.
#include <QtTest>

#include <QComboBox>

#include "app_fixture.h"
#include "core/report/email_delivery.h"
#include "core/report/html_summary.h"
#include "core/report/oauth_refresh.h"
#include "core/report/oauth_sign_in.h"
#include "email_widgets.h"
#include "gui/activity_page.h"
#include "gui/palette.h"
#include "gui/widgets/ui_kit.h"
#include "in_dir.h"
#include "setup_parts.h"
#include "smtp_test_env.h"
#include "status_parts.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {
// One address plays three roles: the account the token server is started with, the user the SMTP
// server is started with, and the name expected in the sign-in line. Change it here only, so the
// three stay equal.
const QString SENDER = QStringLiteral("mittente@example.test");
const QString DEST = QStringLiteral("noc@example.test");
// Given both to the token server, as the token to hand out, and to the SMTP server, as the one to
// accept. The e-mail can therefore log in only if the token really travels from one to the other
// through the program.
const QString BEARER = QStringLiteral("at-good-4711");
// Distinctive enough to be searched for in the saved settings file, where it must not appear as
// plain text.
const QString REFRESH = QStringLiteral("rt-e2e-0815");
} // namespace

class TestOAuthWindow : public QObject {
    Q_OBJECT

    TestPki pki_;
    QTemporaryDir work_;
    // Two token servers on separate ports: one grants tokens, the other runs in its "expired"
    // mode. Changing the token URL in the window is then enough to turn a good sign-in into a
    // refused one.
    ServerProcess tokens_, revoked_, smtp_;

    // W has to be named at each call, since it appears only in the return type and cannot be
    // deduced.
    template <class W> static W *part(const MainWindow &app, const QString &name)
    {
        return named_widget<W>(app, name);
    }

    // A file that cannot be opened reads as empty, so a polling check simply sees no match yet and
    // tries again.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Selecting everything first makes the first key replace the old content. An empty text would
    // send no key and leave the field as it was.
    static void type_into(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the test functions too, so no server is started on another
        // platform.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X display (run by CTest under xvfb-run)");
        QString err;
        QVERIFY2(pki_.make(&err), qPrintable(err));
        const QStringList certs = pki_.cert_args("srv");
        QVERIFY2(
            tokens_.start("token_server.py",
                          QStringList{"--mode", "ok", "--access-token", BEARER, "--refresh-token",
                                      REFRESH, "--account", SENDER, "--lifetime", "150"}
                              + certs,
                          &err),
            qPrintable(err));
        QVERIFY2(revoked_.start("token_server.py",
                                QStringList{"--mode", "expired", "--lifetime", "150"} + certs,
                                &err),
                 qPrintable(err));
        // The password given here is typed nowhere in the test, so a login by password could not
        // pass for one by token.
        QVERIFY2(smtp_.start("smtp_server.py",
                             QStringList{"--mode", "starttls", "--user", SENDER, "--password",
                                         "not-this-one", "--bearer", BEARER, "--dump-dir",
                                         work_.path(), "--lifetime", "150"}
                                 + certs,
                             &err),
                 qPrintable(err));
        // The browser: what Qt runs as xdg-open.
        qputenv("PATH", QByteArray(ORVALIS_TEST_SUPPORT_DIR "/browser:") + qgetenv("PATH"));
        // Child processes inherit the environment as it is when they start, so these variables
        // must be set before the first sign-in opens the browser.
        qputenv("ORVALIS_TEST_CA", pki_.path("ca.pem").toLocal8Bit());
        qputenv("ORVALIS_TEST_BROWSER_PAGE", work_.filePath("page.html").toLocal8Bit());
        qputenv("ORVALIS_TEST_BROWSER_LOG", work_.filePath("opened.log").toLocal8Bit());
    }

    // One long test because its second half needs what the first leaves behind: a completed
    // sign-in, one delivered message and one line in the browser's log.
    void sign_in_in_the_browser_then_the_result_email_with_xoauth2()
    {
        AppSeams seams;
        seams.probe = [](const QString &) { return true; };
        seams.now = [] { return QDateTime::currentDateTime(); };
        seams.smtp_trusted_cas = pki_.ca();
        AppFixture f(std::move(seams));
        MainWindow &app = *f.app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        app.activateWindow();
        // The e-mail tab must be the current one: isVisible() below is false for a widget on a
        // hidden tab.
        named_widget<QTabWidget>(app, QStringLiteral("tabs"))->setCurrentIndex(1);

        const EmailWidgets w(app.email());
        w.enabled->click();
        auto *oauth = part<QRadioButton>(app, email_page::LOGIN_OAUTH);
        QVERIFY(oauth->isVisible());
        oauth->click();
        QVERIFY(!w.pass->isVisible());
        // The provider from the keyboard: "Altro" is two down from Microsoft.
        auto *provider = part<QComboBox>(app, email_page::OAUTH_PROVIDER);
        provider->setFocus();
        QTest::keyClick(provider, Qt::Key_Down);
        QTest::keyClick(provider, Qt::Key_Down);
        QCOMPARE(provider->currentText(), QStringLiteral("Altro"));
        // Passing Google on the way chose Gmail's server: the local one now.
        type_into(w.server, QStringLiteral("127.0.0.1"));
        type_into(w.port, smtp_.port_text());
        type_into(w.user, SENDER);
        type_into(w.to, DEST);
        // Checks that the typed text reached the settings the page hands out, not just the fields.
        QCOMPARE(app.email().settings().server, QStringLiteral("127.0.0.1"));
        QCOMPARE(app.email().settings().port, smtp_.port_text());
        const QString base = QStringLiteral("https://127.0.0.1:%1/").arg(tokens_.port());
        type_into(part<QLineEdit>(app, email_page::OAUTH_CLIENT_ID), QStringLiteral("client-1"));
        type_into(part<QLineEdit>(app, email_page::OAUTH_AUTH_URL), base + "authorize");
        type_into(part<QLineEdit>(app, email_page::OAUTH_TOKEN_URL), base + "token");
        type_into(part<QLineEdit>(app, email_page::OAUTH_SCOPE), QStringLiteral("smtp"));
        // Without a sign-in the run does not start.
        app.start_run();
        // value(0) gives an empty pair when no error was shown, so a missing box fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(f.dialogs->errors.value(0).second,
                 QStringLiteral("Eseguire l'accesso OAuth con «Accedi…» nella scheda email."));
        // Emptied so that the later isEmpty() check speaks only of the run that should start.
        f.dialogs->errors.clear();

        auto *sign_in = part<QPushButton>(app, email_page::SIGN_IN_BUTTON);
        auto *signed_line = part<QLabel>(app, email_page::SIGN_IN_STATUS);
        sign_in->setFocus();
        QTest::keyClick(sign_in, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(signed_line->text(),
                                  QStringLiteral("✔  Accesso eseguito come ") + SENDER, 30000);
        // The page is written by another process, so it is waited for separately from the window's
        // own status.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(work_.filePath("page.html")), 15000);
        QVERIFY2(read(work_.filePath("page.html")).contains(SIGN_IN_DONE_PAGE.toUtf8()),
                 read(work_.filePath("page.html")).constData());
        QVERIFY(read(work_.filePath("opened.log")).startsWith((base + "authorize?").toUtf8()));

        // Kept in the settings file, scrambled.
        part<QPushButton>(app, email_page::SAVE_BUTTON)->click();
        const QByteArray saved = read(f.path("orvalis_config.json"));
        QVERIFY(saved.contains("\"smtp_login\": \"oauth2\""));
        QVERIFY(!saved.contains(REFRESH.toUtf8()));

        // The report is named without a directory and read back through f.path(), so the run has
        // to work inside the fixture's directory.
        InDir in(f.dir.path());
        start_short_run(app, QStringLiteral("esito.txt"));
        QVERIFY(f.dialogs->errors.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(
            status_part(app, status_panel::EMAIL_STATUS)->text().startsWith("✔  Inviata alle "),
            qPrintable(status_part(app, status_panel::EMAIL_STATUS)->text()), 30000);

        QFile dump(work_.filePath("msg-1.json"));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QJsonObject got = QJsonDocument::fromJson(dump.readAll()).object();
        QCOMPARE(got["login"].toString(), "xoauth2:" + SENDER);
        QCOMPARE(got["rcpt_tos"].toArray(), QJsonArray({DEST}));
        const RunProgress p = app.controller().progress();
        // The three values are optional: this check must come before they are dereferenced to
        // build the snapshot.
        QVERIFY(p.start_time && p.end_time && p.records);
        // The expected body and subject are rebuilt from the controller's own times and records,
        // so they match whatever the clock showed during the run.
        const RunSnapshot run{*p.start_time, *p.end_time, *p.records};
        QCOMPARE(got["facts"]["html"].toString(), build_email_body(run));
        QCOMPARE(got["facts"]["subject"].toString(), result_email_subject(run.end_time));
        QCOMPARE(got["facts"]["attachment_filename"].toString(), QStringLiteral("esito.txt"));
        QCOMPARE(QByteArray::fromBase64(got["facts"]["attachment_b64"].toString().toLatin1()),
                 read(f.path("esito.txt")));

        // The provider revokes the sign-in: the next e-mail fails with its
        // message, logged as an error, and the window offers a new sign-in.
        part<QLineEdit>(app, email_page::OAUTH_TOKEN_URL)
            ->setText(QStringLiteral("https://127.0.0.1:%1/token").arg(revoked_.port()));
        // Back to the first tab, so that finding index 1 at the end proves the window itself
        // switched to the e-mail tab.
        named_widget<QTabWidget>(app, QStringLiteral("tabs"))->setCurrentIndex(0);
        start_short_run(app, QStringLiteral("esito2.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(status_part(app, status_panel::EMAIL_STATUS)->text(),
                                  QStringLiteral("✖  Errore invio: ") + OAUTH_EXPIRED, 30000);
        QCOMPARE(text_color(status_part(app, status_panel::EMAIL_STATUS)), QColor(C_ERR));
        // Only the end of the log is compared, from the closing bracket on, because what precedes
        // it in the line is not fixed.
        QVERIFY(
            app.activity().log().text().endsWith("] Errore invio email: " + OAUTH_EXPIRED + "\n"));
        QCOMPARE(app.activity().log().line_tag(app.activity().log().line_count() - 1),
                 std::optional(LogTag::error));
        QCOMPARE(f.dialogs->questions.size(), 1);
        QCOMPARE(f.dialogs->questions[0].first, QStringLiteral("Accesso OAuth scaduto"));
        QVERIFY(!app.email().signed_in());
        // The first run produced msg-1.json; no second dump means the failed e-mail never reached
        // the SMTP server as a message.
        QVERIFY(!QFile::exists(work_.filePath("msg-2.json")));
        // Answered yes: the e-mail tab, and the browser opened again.
        QCOMPARE(named_widget<QTabWidget>(app, QStringLiteral("tabs"))->currentIndex(), 1);
        QCOMPARE(signed_line->text(),
                 QStringLiteral("Accesso in corso nel browser\u2026 completalo lì."));
        // One line per opening: the first sign-in left one, the renewed one adds the second.
        QTRY_COMPARE_WITH_TIMEOUT(read(work_.filePath("opened.log")).count('\n'), 2, 10000);
        // The token URL still names the server that refuses everything: its
        // refusal of the code ends this sign-in.
        QTRY_COMPARE_WITH_TIMEOUT(signed_line->text(),
                                  QStringLiteral("✖  codice di accesso rifiutato dal provider "
                                                 "(HTTP 400, invalid_grant)"),
                                  20000);
    }
};

QTEST_MAIN(TestOAuthWindow)
#include "test_oauth_window.moc"
