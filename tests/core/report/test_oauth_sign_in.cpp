// SPDX-License-Identifier: GPL-3.0-or-later

// The checks of the browser sign-in: the PKCE pair, the token endpoint's
// answer to the code and the account an ID token names. The redirect and
// its checks are in test_oauth_redirect.
#include <QtTest>

#include <QSet>

#include "core/report/oauth_sign_in.h"

using namespace orvalis;

namespace {

// Builds a token of three parts in which only the payload matters. The signature is a fixed word,
// so these tests say nothing about signature checking.
QByteArray jwt(const QByteArray &payload)
{
    // JWT parts use the URL alphabet without padding, so the reader must cope with lengths that
    // are not a multiple of four.
    constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return QByteArray("{\"alg\":\"none\"}").toBase64(b64) + '.' + payload.toBase64(b64) + ".sig";
}

} // namespace

class TestOAuthSignIn : public QObject {
    Q_OBJECT
private slots:
    void pkce_pair()
    {
        // The example of RFC 7636, appendix B.
        QCOMPARE(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
                 QByteArray("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        // A verifier is 43 characters of base64url, new every time.
        QSet<QByteArray> seen;
        // 43 characters is what 32 bytes take in base64url without padding: 256 / 6 rounded up. It
        // is also the shortest verifier PKCE allows.
        const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
        for (int i = 0; i < 50; ++i) {
            const QByteArray v = pkce_verifier();
            QVERIFY2(unreserved.match(QString::fromLatin1(v)).hasMatch(), v.constData());
            seen.insert(v);
        }
        // A set drops duplicates, so one repeated verifier among the 50 would leave it smaller.
        QCOMPARE(seen.size(), 50);
        QVERIFY(new_sign_in_state() != new_sign_in_state());
        QCOMPARE(new_sign_in_state().size(), 22);
    }

    void code_exchange_replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: the tokens
        QTest::newRow("tokens") << 200
                                << QByteArray(R"({"access_token":"at","refresh_token":"rt",)"
                                              R"("token_type":"Bearer","expires_in":3599})")
                                << QString();
        // Status 200 is not enough: without a refresh token the sign-in could not be renewed
        // later, so the reply counts as a failure although the access token is there.
        QTest::newRow("no refresh token")
            << 200 << QByteArray(R"({"access_token":"at","token_type":"Bearer"})")
            << "il provider non ha rilasciato un token di rinnovo (manca l'autorizzazione "
               "offline_access?)";
        QTest::newRow("no access token")
            << 200 << QByteArray(R"({"refresh_token":"rt"})")
            << "risposta non valida del server OAuth: manca il token di accesso";
        // Only the status and the error code reach the message; the description "pkce" is left
        // out.
        QTest::newRow("verifier refused")
            << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"pkce"})")
            << "codice di accesso rifiutato dal provider (HTTP 400, invalid_grant)";
        QTest::newRow("client refused") << 401 << QByteArray(R"({"error":"invalid_client"})")
                                        << "codice di accesso rifiutato dal provider (HTTP 401, "
                                           "invalid_client)";
        // A body that is not JSON has no error code to show, so the message falls back to the
        // status alone instead of failing on the parse.
        QTest::newRow("an HTML page") << 502 << QByteArray("<html>bad gateway")
                                      << "codice di accesso rifiutato dal provider (HTTP 502)";
    }
    void code_exchange_replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // The result holds either the token map or a failure text. Asking for the wrong one
        // throws, so the success branch checks which is held first.
        const auto r = read_code_exchange_reply(status, body);
        if (failure.isEmpty()) {
            QVERIFY(std::holds_alternative<QVariantMap>(r));
            QCOMPARE(std::get<QVariantMap>(r).value("refresh_token").toString(), "rt");
        } else {
            QCOMPARE(std::get<QString>(r), failure);
        }
    }

    void account_of_an_id_token_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("account");
        // With both claims present, email wins over upn.
        QTest::newRow("email") << jwt(R"({"email":"anna@example.org","upn":"x"})")
                               << "anna@example.org";
        QTest::newRow("Microsoft's preferred_username")
            << jwt(R"({"preferred_username":"bo@contoso.com"})") << "bo@contoso.com";
        // The subject is an identifier, not an address, so it is not offered as the account.
        QTest::newRow("no such claim") << jwt(R"({"sub":"123"})") << "";
        QTest::newRow("not a JWT") << QByteArray("opaque-token") << "";
        // Right number of parts but an undecodable payload. Like the other malformed rows it must
        // give an empty account, not an error.
        QTest::newRow("payload not base64") << QByteArray("a.%%%.c") << "";
        QTest::newRow("payload not JSON") << jwt("nope") << "";
        QTest::newRow("nothing") << QByteArray() << "";
    }
    void account_of_an_id_token()
    {
        QFETCH(QByteArray, token);
        QFETCH(QString, account);
        // An empty result means that no account could be read; the caller gets no reason.
        QCOMPARE(account_of_id_token(QString::fromLatin1(token)), account);
    }
};

// No window is involved, so a core application is enough to run the slots.
QTEST_GUILESS_MAIN(TestOAuthSignIn)
#include "test_oauth_sign_in.moc"
