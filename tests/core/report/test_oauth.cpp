// SPDX-License-Identifier: GPL-3.0-or-later

// OAuth 2.0 for the result e-mail: each provider's endpoints, and a new
// access token from the refresh token (the form sent, the token endpoint's
// answers read, whole refreshes against a local HTTPS endpoint with
// certificates from a throw-away CA).
#include <QtTest>

#include <QTcpServer>

#include "core/report/oauth_provider.h"
#include "core/report/oauth_refresh.h"
#include "smtp_test_env.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {
const QString REFRESH = QStringLiteral("1//0g-rt+a/b=c&d");
const QString SECRET = QStringLiteral("GOCSPX-s3cr3t");
} // namespace

class TestOAuth : public QObject {
    Q_OBJECT

    TestPki pki_;
    QTemporaryDir work_;

    OAuthRefreshRequest request(const QUrl &url) const
    {
        OAuthRefreshRequest r;
        r.token_url = url;
        r.client_id = QStringLiteral("client-1.apps.example");
        r.client_secret = SECRET;
        r.refresh_token = REFRESH;
        r.scope = QStringLiteral("https://outlook.office.com/SMTP.Send offline_access");
        r.trusted_cas = pki_.ca();
        r.timeout_ms = 5000;
        return r;
    }

    bool start(ServerProcess &srv, const QString &mode, const QString &leaf,
               const QString &transcript = {})
    {
        QStringList args{"--mode", mode, "--lifetime", "40"};
        args += pki_.cert_args(leaf);
        if (!transcript.isEmpty())
            args += QStringList{"--transcript", transcript};
        return srv.start(QStringLiteral("token_server.py"), args);
    }

    static QUrl token_url(quint16 port)
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/token").arg(port));
    }

private slots:
    void initTestCase()
    {
        QString err;
        QVERIFY2(pki_.make(&err), qPrintable(err));
    }

    void endpoints_of_each_provider_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QStringList>("typed"); // authorization URL, token URL, scope
        // The same and any extra authorization parameters, or the one reason.
        QTest::addColumn<QStringList>("expected");
        const QString ms = QStringLiteral("https://login.microsoftonline.com/");
        const QString ms_scope = QStringLiteral(
            "https://outlook.office.com/SMTP.Send offline_access");
        const QStringList none{"", "", ""};
        QTest::newRow("Microsoft, no tenant typed")
            << OAUTH_MICROSOFT << " " << none
            << QStringList{ms + "organizations/oauth2/v2.0/authorize",
                           ms + "organizations/oauth2/v2.0/token", ms_scope};
        QTest::newRow("Microsoft, the organisation's domain")
            << OAUTH_MICROSOFT << "contoso.onmicrosoft.com" << none
            << QStringList{ms + "contoso.onmicrosoft.com/oauth2/v2.0/authorize",
                           ms + "contoso.onmicrosoft.com/oauth2/v2.0/token", ms_scope};
        QTest::newRow("Microsoft, a tenant id")
            << OAUTH_MICROSOFT << "9188040d-6c67-4c5b-b112-36a304b66dad" << none
            << QStringList{ms + "9188040d-6c67-4c5b-b112-36a304b66dad/oauth2/v2.0/authorize",
                           ms + "9188040d-6c67-4c5b-b112-36a304b66dad/oauth2/v2.0/token", ms_scope};
        for (const char *bad : {"../common", "a/b", "x?y=1", "x#y", "evil.example@host", ".."})
            QTest::addRow("Microsoft, tenant %s refused", bad)
                << OAUTH_MICROSOFT << bad << none
                << QStringList{QStringLiteral("tenant non valido: \"%1\"").arg(QLatin1String(bad))};
        QTest::newRow("Google") << OAUTH_GOOGLE << "" << none
                                << QStringList{"https://accounts.google.com/o/oauth2/v2/auth",
                                               "https://oauth2.googleapis.com/token",
                                               "https://mail.google.com/", "access_type=offline",
                                               "prompt=consent"};
        const QStringList typed{" https://id.example/authorize", "https://id.example/token",
                                " smtp.send "};
        QTest::newRow("another provider")
            << OAUTH_OTHER << "" << typed
            << QStringList{"https://id.example/authorize", "https://id.example/token", "smtp.send"};
        QTest::newRow("another provider, plain http")
            << OAUTH_OTHER << "" << QStringList{typed[0], "http://id.example/token", typed[2]}
            << QStringList{"indirizzo del token non valido (serve un indirizzo https://)"};
        QTest::newRow("another provider, no authorization URL")
            << OAUTH_OTHER << "" << QStringList{"", typed[1], typed[2]}
            << QStringList{"indirizzo di autorizzazione non valido (serve un indirizzo https://)"};
        QTest::newRow("another provider, no scope")
            << OAUTH_OTHER << "" << QStringList{typed[0], typed[1], " "}
            << QStringList{"ambito (scope) non indicato"};
        QTest::newRow("unknown provider")
            << "yahoo"
            << "" << none << QStringList{"fornitore OAuth sconosciuto: \"yahoo\""};
    }
    void endpoints_of_each_provider()
    {
        QFETCH(QString, provider);
        QFETCH(QString, tenant);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        OAuthLogin login;
        login.provider = provider;
        login.tenant = tenant;
        login.auth_url = typed[0];
        login.token_url = typed[1];
        login.scope = typed[2];
        const auto e = oauth_endpoints(login);
        if (const QString *why = std::get_if<QString>(&e)) {
            QCOMPARE(QStringList{*why}, expected);
            return;
        }
        const OAuthEndpoints &got = std::get<OAuthEndpoints>(e);
        QStringList seen{got.authorization.toString(), got.token.toString(), got.scope};
        for (const auto &[name, value] : got.authorization_extras)
            seen << name + QLatin1Char('=') + value;
        QCOMPARE(seen, expected);
    }

    // A browser sign-in needs the endpoints and then the client ID; the
    // first problem is the one told.
    void sign_in_needs_endpoints_then_a_client_id_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("client_id");
        QTest::addColumn<QString>("refusal"); // empty: it goes ahead
        const QString no_id = QStringLiteral("inserire il client ID dell'applicazione registrata");
        QTest::newRow("Google with a client ID") << OAUTH_GOOGLE << "client-1"
                                                 << "";
        QTest::newRow("Google without") << OAUTH_GOOGLE << "" << no_id;
        QTest::newRow("Microsoft, blanks for an ID") << OAUTH_MICROSOFT << "  " << no_id;
        QTest::newRow("unknown provider, no ID either") << "yahoo"
                                                        << ""
                                                        << "fornitore OAuth sconosciuto: \"yahoo\"";
    }
    void sign_in_needs_endpoints_then_a_client_id()
    {
        QFETCH(QString, provider);
        QFETCH(QString, client_id);
        QFETCH(QString, refusal);
        OAuthLogin login;
        login.provider = provider;
        login.client_id = client_id;
        const auto e = sign_in_endpoints(login);
        if (refusal.isEmpty()) {
            QVERIFY(std::holds_alternative<OAuthEndpoints>(e));
            QCOMPARE(std::get<OAuthEndpoints>(e).token,
                     std::get<OAuthEndpoints>(oauth_endpoints(login)).token);
        } else {
            QVERIFY(std::holds_alternative<QString>(e));
            QCOMPARE(std::get<QString>(e), refusal);
        }
    }

    void form_body_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QByteArray>("body");
        const QByteArray start =
            "grant_type=refresh_token&refresh_token=1%2F%2F0g-rt%2Ba%2Fb%3Dc%26d"
            "&client_id=client-1.apps.example";
        QTest::newRow("secret and scope")
            << SECRET << "https://mail.google.com/ x"
            << start + "&client_secret=GOCSPX-s3cr3t&scope=https%3A%2F%2Fmail.google.com%2F%20x";
        QTest::newRow("neither") << ""
                                 << "" << start;
    }
    void form_body()
    {
        QFETCH(QString, secret);
        QFETCH(QString, scope);
        QFETCH(QByteArray, body);
        OAuthRefreshRequest r = request(QUrl());
        r.client_secret = secret;
        r.scope = scope;
        QCOMPARE(oauth_refresh_body(r), body);
    }

    void token_replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("sign_in_again");
        QTest::newRow("new access token")
            << 200 << QByteArray(R"({"access_token":"at-1","expires_in":3599})") << "at-1"
            << ""
            << "" << false;
        QTest::newRow("rotated refresh token")
            << 200 << QByteArray(R"({"access_token":"at-1","refresh_token":"rt-2"})") << "at-1"
            << "rt-2"
            << "" << false;
        QTest::newRow("refresh token expired or revoked")
            << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"revoked"})") << ""
            << "" << OAUTH_EXPIRED << true;
        QTest::newRow("client refused")
            << 401 << QByteArray(R"({"error":"invalid_client"})") << ""
            << ""
            << "rinnovo dell'accesso OAuth rifiutato (HTTP 401, invalid_client)" << false;
        QTest::newRow("server error without JSON")
            << 503 << QByteArray("busy") << ""
            << ""
            << "rinnovo dell'accesso OAuth rifiutato (HTTP 503)" << false;
        QTest::newRow("200 without a token")
            << 200 << QByteArray("<html>") << ""
            << ""
            << "risposta non valida del server OAuth: manca il token di accesso" << false;
    }
    void token_replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(QString, failure);
        QFETCH(bool, sign_in_again);
        const OAuthRefreshResult r = read_token_reply(status, body);
        QCOMPARE(r.access_token, access);
        QCOMPARE(r.refresh_token, refresh);
        QCOMPARE(r.failure, failure);
        QCOMPARE(r.sign_in_again, sign_in_again);
        QCOMPARE(r.ok(), failure.isEmpty());
    }

    void refresh_against_an_endpoint_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("leaf"); // the server's certificate
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("failure"); // or its start, ending in "…"
        QTest::newRow("new token") << "ok"
                                   << "srv"
                                   << "at-1"
                                   << "";
        QTest::newRow("expired refresh token") << "expired"
                                               << "srv"
                                               << "" << OAUTH_EXPIRED;
        // A certificate that does not hold is called not trusted.
        const QString untrusted = QStringLiteral("rinnovo dell'accesso OAuth non riuscito: "
                                                 "certificato non attendibile del server dei "
                                                 "token OAuth (\u2026");
        QTest::newRow("certificate of an unknown CA") << "ok"
                                                      << "rogue"
                                                      << "" << untrusted;
        QTest::newRow("certificate for another name") << "ok"
                                                      << "other"
                                                      << "" << untrusted;
    }
    void refresh_against_an_endpoint()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        QFETCH(QString, mode);
        QFETCH(QString, leaf);
        QFETCH(QString, access);
        QFETCH(QString, failure);
        const QString transcript = work_.filePath(mode + leaf + ".transcript");
        ServerProcess srv;
        QVERIFY(start(srv, mode, leaf, transcript));
        const OAuthRefreshRequest req = request(token_url(srv.port()));
        const OAuthRefreshResult r = refresh_access_token(req);
        QCOMPARE(r.access_token, access);
        if (failure.endsWith(QChar(0x2026)))
            QVERIFY2(r.failure.startsWith(failure.chopped(1)), qPrintable(r.failure));
        else
            QCOMPARE(r.failure, failure);
        QVERIFY(!r.failure.contains(REFRESH) && !r.failure.contains(SECRET));
        // What reached the endpoint: the form, once, and only through TLS
        // with a certificate the client trusts.
        QFile t(transcript);
        if (leaf == QLatin1String("srv")) {
            QVERIFY(t.open(QIODevice::ReadOnly));
            QCOMPARE(t.readAll(),
                     "application/x-www-form-urlencoded " + oauth_refresh_body(req) + '\n');
        } else {
            QVERIFY(!t.exists());
        }
    }

    void refused_before_connecting_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("plain http") << QUrl(QStringLiteral("http://127.0.0.1:1/token"));
        QTest::newRow("no host") << QUrl(QStringLiteral("https:///token"));
        QTest::newRow("empty") << QUrl();
    }
    void refused_before_connecting()
    {
        QFETCH(QUrl, url);
        const OAuthRefreshResult r = refresh_access_token(request(url));
        QCOMPARE(r.failure,
                 QStringLiteral("indirizzo del token OAuth non valido (serve https://)"));
        QVERIFY(!r.sign_in_again);
    }

    void nobody_listening()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        quint16 port = 0;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            port = s.serverPort();
        }
        const OAuthRefreshResult r = refresh_access_token(request(token_url(port)));
        QVERIFY2(r.failure.startsWith(QStringLiteral("rinnovo dell'accesso OAuth non riuscito: "
                                                     "server dei token OAuth non raggiungibile (")),
                 qPrintable(r.failure));
        QVERIFY(!r.sign_in_again);
    }

    // An endpoint that takes the connection and never says a word: the
    // request's own limit ends it.
    void an_endpoint_that_never_answers()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        OAuthRefreshRequest req = request(token_url(silent.serverPort()));
        req.timeout_ms = 2000;
        QElapsedTimer t;
        t.start();
        const OAuthRefreshResult r = refresh_access_token(req);
        QCOMPARE(r.failure, QStringLiteral("rinnovo dell'accesso OAuth non riuscito: nessuna "
                                           "risposta dal server dei token OAuth entro 2 secondi"));
        QVERIFY(t.elapsed() >= 1900);
        QVERIFY(!r.sign_in_again);
    }
};

QTEST_GUILESS_MAIN(TestOAuth)
#include "test_oauth.moc"
