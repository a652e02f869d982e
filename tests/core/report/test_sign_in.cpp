// SPDX-License-Identifier: GPL-3.0-or-later

// The OAuth sign-in in the browser, against a local authorization server
// (tests/support/token_server.py over HTTPS with a throw-away CA) and a
// browser that follows its redirect to the program's loopback address.
#include <QtTest>

#include <QSignalSpy>
#include <QTcpSocket>

#include "core/report/browser_sign_in.h"
#include "core/report/oauth_sign_in.h"
#include "loopback_browser.h"
#include "smtp_test_env.h"

using namespace orvalis;
using namespace orvalis::testing;

class TestSignIn : public QObject {
    Q_OBJECT

    TestPki pki_;
    // Holds the server transcripts and is deleted together with the test object.
    QTemporaryDir work_;

    // One of result and failure is filled, by whichever signal ended the flow. The visit is shared
    // with the browser function, which may still be writing to it after the outcome is known.
    struct Outcome {
        std::optional<SignInResult> result;
        QString failure;
        std::shared_ptr<BrowserVisit> visit = std::make_shared<BrowserVisit>();
    };

    // Both endpoints are on the same port because one server process plays both parts. Tests that
    // need an incomplete login change a field of the returned copy.
    OAuthLogin login(quint16 port) const
    {
        OAuthLogin l;
        l.provider = OAUTH_OTHER;
        l.client_id = QStringLiteral("client-1");
        l.auth_url = QStringLiteral("https://127.0.0.1:%1/authorize").arg(port);
        l.token_url = QStringLiteral("https://127.0.0.1:%1/token").arg(port);
        l.scope = QStringLiteral("https://mail.example/ offline_access");
        return l;
    }

    // One sign-in to its end, with `browser` or the loopback one; the token
    // endpoint's certificate is checked against `cas` (default: the test CA).
    Outcome sign_in(const OAuthLogin &l, bool follow = true, int timeout_ms = 20000,
                    std::function<bool(const QUrl &)> browser = {},
                    std::optional<QList<QSslCertificate>> cas = std::nullopt)
    {
        Outcome o;
        BrowserSignInSeams seams;
        // An empty std::function counts as false, so the loopback browser is used unless the
        // caller passes one.
        seams.open_browser = browser ? browser : loopback_browser(o.visit, pki_.ca(), follow);
        // The loopback browser above is given the test CA in any case; `cas` changes only what the
        // flow itself accepts.
        seams.trusted_cas = cas.value_or(pki_.ca());
        seams.timeout_ms = timeout_ms;
        BrowserSignIn flow(l, seams);
        bool ended = false;
        connect(&flow, &BrowserSignIn::signed_in, this, [&](const SignInResult &r) {
            o.result = r;
            ended = true;
        });
        connect(&flow, &BrowserSignIn::failed, this, [&](const QString &why) {
            o.failure = why;
            ended = true;
        });
        flow.start();
        // The QTRY macro contains a plain return, which a function returning an Outcome cannot
        // hold, so it sits in a void lambda. After a timeout the test is marked failed and
        // sign_in() still returns. 30 seconds is longer than the default limit of 20, so the
        // flow's own limit ends it first.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(ended, 30000); }();
        // The page reaches the browser after the outcome.
        if (follow && !browser)
            [&] { QTRY_VERIFY_WITH_TIMEOUT(o.visit->done, 10000); }();
        return o;
    }

    bool start(ServerProcess &srv, const QStringList &options, const QString &transcript = {})
    {
        QStringList args = options + QStringList{"--lifetime", "60"} + pki_.cert_args("srv");
        // The mode "ok" is added only if the caller gave none, so the option is not passed twice.
        if (!options.contains(QStringLiteral("--mode")))
            args += QStringList{"--mode", "ok"};
        if (!transcript.isEmpty())
            args += QStringList{"--transcript", transcript};
        return srv.start(QStringLiteral("token_server.py"), args);
    }

    // Gives an empty array for a file that cannot be opened; the checks on the contents then fail.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Qt Test runs this before the other tests and skips them all if it fails, so none of them
    // starts a server without certificates.
    void initTestCase()
    {
        QString err;
        QVERIFY2(pki_.make(&err), qPrintable(err));
    }

    void signs_in_with_pkce_through_the_loopback_address()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        const QString transcript = work_.filePath("ok");
        ServerProcess srv;
        QVERIFY(start(
            srv, {"--mode", "ok", "--refresh-token", "rt-fresh", "--account", "anna@example.org"},
            transcript));
        const Outcome o = sign_in(login(srv.port()));
        QCOMPARE(o.failure, QString());
        QVERIFY(o.result);
        // The token and the account are the ones given to the server on its command line, so they
        // can only have come through the token exchange.
        QCOMPARE(o.result->refresh_token, QStringLiteral("rt-fresh"));
        QCOMPARE(o.result->account, QStringLiteral("anna@example.org"));
        QVERIFY2(o.visit->page.contains(SIGN_IN_DONE_PAGE.toUtf8()), o.visit->page.constData());

        // The authorization request: the challenge (S256), a redirect to a
        // port of 127.0.0.1, the scope; the code then went with the verifier.
        QCOMPARE(o.visit->opened.size(), 1);
        const QUrlQuery asked(o.visit->opened.first());
        QCOMPARE(asked.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        // A SHA-256 hash has 32 bytes, which make 43 characters of Base64 once the padding is left
        // out.
        QCOMPARE(asked.queryItemValue("code_challenge").size(), 43);
        QCOMPARE(asked.queryItemValue("response_type"), QStringLiteral("code"));
        // The redirect address is percent-encoded inside the query and has to be decoded fully
        // before it can be read as a URL.
        const QUrl redirect(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QCOMPARE(redirect.scheme(), QStringLiteral("http"));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        // port() gives -1 when the address names none, so this also proves that a port was written
        // out.
        QVERIFY(redirect.port() > 0);
        // The transcript holds what the server received, so these checks look at the exchange from
        // the other end.
        const QByteArray sent = read(transcript);
        QVERIFY2(sent.contains("grant_type=authorization_code"), sent.constData());
        QVERIFY2(sent.contains("code_verifier="), sent.constData());

        // The loopback port is closed once the sign-in is over.
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        // A refused connection ends the wait early; the two seconds are only the upper limit.
        QVERIFY(!late.waitForConnected(2000));
    }

    void refused_sign_ins_data()
    {
        QTest::addColumn<QStringList>("server"); // token_server.py options
        QTest::addColumn<QString>("cas"); // the token endpoint checked against: test, rogue
        QTest::addColumn<QString>("failure"); // or its start, ending in "…"
        QTest::addColumn<bool>("told_in_browser");
        QTest::newRow("the user declines")
            << QStringList{"--authorize", "deny"} << "test"
            << "accesso rifiutato dal provider (access_denied: The user declined)" << true;
        // The redirect does arrive here, but with a state other than the one sent, so its code
        // must not be used.
        QTest::newRow("a redirect with another state")
            << QStringList{"--authorize", "wrong-state"} << "test"
            << "risposta di accesso non valida (state diverso da quello inviato)" << true;
        QTest::newRow("the token endpoint refuses the client")
            << QStringList{"--mode", "client"} << "test"
            << "codice di accesso rifiutato dal provider (HTTP 401, invalid_client)" << true;
        // Only the flow is given the other CA. The browser still gets through the authorization,
        // and the failure comes at the token request.
        QTest::newRow("the token endpoint's certificate is not trusted")
            << QStringList{} << "rogue"
            << "certificato non attendibile del server dei token OAuth (…" << true;
        // login() sends "client-1". The server knows another ID and does not redirect, so nothing
        // reaches the loopback address and no page can be shown.
        QTest::newRow("another client ID than the registered one")
            << QStringList{"--client-id", "someone-else"} << "test"
            << "accesso non completato in tempo (la finestra del browser è stata chiusa?): "
               "riprova con «Accedi…»"
            << false;
    }
    void refused_sign_ins()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        QFETCH(QStringList, server);
        QFETCH(QString, cas);
        QFETCH(QString, failure);
        QFETCH(bool, told_in_browser);
        ServerProcess srv;
        QVERIFY(start(srv, server));
        // A request the server refuses leaves the user on its error page:
        // only the time limit ends that sign-in.
        const Outcome o = sign_in(login(srv.port()), true, 3000, {},
                                  cas == QLatin1String("rogue")
                                      ? QSslCertificate::fromPath(pki_.path("rogue_ca.pem"))
                                      : pki_.ca());
        QVERIFY(!o.result);
        // 0x2026 is the "…" at the end of an expected text. chopped(1) removes it and only the
        // start is compared.
        if (failure.endsWith(QChar(0x2026)))
            QVERIFY2(o.failure.startsWith(failure.chopped(1)), qPrintable(o.failure));
        else
            QCOMPARE(o.failure, failure);
        // The browser is told too: its connection waits for the outcome.
        if (told_in_browser) {
            // The page is HTML, so the message is looked for in its escaped form.
            QVERIFY2(o.visit->page.contains("Accesso non riuscito: "
                                            + o.failure.toHtmlEscaped().toUtf8()),
                     o.visit->page.constData());
            QVERIFY(!o.visit->page.contains(SIGN_IN_DONE_PAGE.toUtf8()));
        }
    }

    // No browser could be opened: the sign-in goes on, and the address it
    // gives is opened by hand.
    void no_browser_then_the_address_opened_by_hand()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        ServerProcess srv;
        QVERIFY(start(srv, {"--refresh-token", "rt-by-hand", "--account", "bo@example.org"}));
        BrowserSignInSeams seams;
        seams.open_browser = [](const QUrl &) { return false; };
        seams.trusted_cas = pki_.ca();
        BrowserSignIn flow(login(srv.port()), seams);
        // The spies have to exist before start(): browser_not_opened is emitted during that call,
        // and a spy made later would miss it.
        QSignalSpy not_opened(&flow, &BrowserSignIn::browser_not_opened);
        QSignalSpy signed_in(&flow, &BrowserSignIn::signed_in);
        QSignalSpy failed(&flow, &BrowserSignIn::failed);
        flow.start();
        QCOMPARE(not_opened.size(), 1);
        // A browser that does not open is no failure; the flow still listens for the redirect.
        QVERIFY(flow.running() && failed.isEmpty());
        auto visit = std::make_shared<BrowserVisit>();
        const auto browser = loopback_browser(visit, pki_.ca());
        // The signal's argument is the address to open, which is now handed to the loopback
        // browser as a user would paste it.
        browser(not_opened[0][0].toUrl());
        // wait() sees only emissions from this point on; it works because the browser's requests
        // are answered in the event loop it runs.
        QVERIFY(signed_in.wait(30000));
        QCOMPARE(signed_in[0][0].value<SignInResult>().refresh_token, QStringLiteral("rt-by-hand"));
        QVERIFY(failed.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(visit->done, 10000);
        QVERIFY2(visit->page.contains(SIGN_IN_DONE_PAGE.toUtf8()), visit->page.constData());
    }

    void the_browser_closed_before_signing_in()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        ServerProcess srv;
        QVERIFY(start(srv, {}));
        QElapsedTimer t;
        t.start();
        // With follow set to false the redirect is not followed, so the flow hears nothing and its
        // 500 ms limit has to end it.
        const Outcome o = sign_in(login(srv.port()), false, 500);
        QVERIFY(!o.result);
        QCOMPARE(o.failure, QStringLiteral("accesso non completato in tempo (la finestra del "
                                           "browser è stata chiusa?): riprova con «Accedi…»"));
        // The 50 ms below the limit allow for timer inaccuracy. A much earlier end would mean that
        // something other than the limit stopped the flow.
        QVERIFY(t.elapsed() >= 450);
    }

    void nothing_to_open_data()
    {
        QTest::addColumn<QString>("token_url");
        QTest::addColumn<QString>("client_id");
        QTest::addColumn<QString>("failure");
        // A client ID made of blanks counts as missing.
        QTest::newRow("no client ID") << "https://127.0.0.1:1/token"
                                      << " "
                                      << "inserire il client ID dell'applicazione registrata";
        QTest::newRow("a token URL without TLS")
            << "http://127.0.0.1:1/token"
            << "client-1"
            << "indirizzo del token non valido (serve un indirizzo https://)";
    }
    void nothing_to_open()
    {
        QFETCH(QString, token_url);
        QFETCH(QString, client_id);
        QFETCH(QString, failure);
        // No server runs in this test. Port 1 is only a filler, since the login has to be refused
        // before a connection is tried.
        OAuthLogin l = login(1);
        l.token_url = token_url;
        l.client_id = client_id;
        int opened = 0;
        // The counting function takes the place of the loopback browser, so sign_in() does not
        // wait for a page either.
        const Outcome o = sign_in(l, false, 20000, [&](const QUrl &) {
            ++opened;
            return true;
        });
        QCOMPARE(o.failure, failure);
        // The failure alone is not enough: the login must be checked before the browser opens, not
        // after the user has signed in.
        QCOMPARE(opened, 0);
    }
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "test_sign_in.moc"
