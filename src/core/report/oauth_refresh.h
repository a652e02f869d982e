// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A fresh OAuth 2.0 access token for the result e-mail, from the refresh
// token kept after the sign-in (RFC 6749, section 6). Blocking, on the
// calling thread, like the SMTP client: it runs on the e-mail thread.
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvalis {

// A form for a token endpoint: the refresh's, or the code's at the end of
// a sign-in. It holds secrets, so it goes over https only.
struct TokenPost {
    QUrl url;
    QByteArray form; // application/x-www-form-urlencoded
    QList<QSslCertificate> trusted_cas; // trust these instead of the system store
    int timeout_ms = 10000;
};

// Starts the POST on `net`, with the certificate and its host name checked
// and no redirect to a less safe address; nothing when the URL is not https
// with a host.
QNetworkReply *post_to_token_endpoint(QNetworkAccessManager &net, const TokenPost &post);

// A finished token request: the endpoint's HTTP status and body, or why no
// answer came (`failure`).
struct TokenAnswer {
    int http_status = 0;
    QByteArray body;
    QString failure;
};
TokenAnswer token_answer(QNetworkReply &reply, int timeout_ms);

// Why a token request got no answer, for the user: a certificate that is
// not trusted, no answer within `timeout_ms`, or the endpoint not reached.
QString token_transport_failure(int network_error, const QString &error_text, int timeout_ms);

// What the user is told when a token endpoint's address is not https.
inline const QString TOKEN_URL_NOT_HTTPS = QStringLiteral(
    "indirizzo del token OAuth non valido (serve https://)");

// What the refresh sends to the provider's token endpoint.
struct OAuthRefreshRequest {
    QUrl token_url; // https only
    QString client_id;
    QString client_secret; // empty: not sent
    QString refresh_token;
    QString scope; // empty: not sent
    QList<QSslCertificate> trusted_cas; // trust these instead of the system store
    int timeout_ms = 10000;
};

// The new tokens, or why there are none. `sign_in_again` is set when the
// provider refused the refresh token itself (expired, revoked): only a new
// sign-in helps then.
struct OAuthRefreshResult {
    QString access_token; // empty on failure
    QString refresh_token; // a new one when the provider rotates it, else empty
    QString failure; // for the user; never holds a token or the secret
    bool sign_in_again = false;

    bool ok() const { return failure.isEmpty(); }
};

// What the user is told when the refresh token no longer works.
inline const QString OAUTH_EXPIRED = QStringLiteral("accesso OAuth scaduto, accedi di nuovo");
// What the user is told when an OAuth login has no sign-in yet.
inline const QString OAUTH_SIGN_IN_FIRST = QStringLiteral(
    "Eseguire l'accesso OAuth con «Accedi…» nella scheda email.");

// The form body of the refresh request (application/x-www-form-urlencoded).
QByteArray oauth_refresh_body(const OAuthRefreshRequest &r);
// The token endpoint's answer read: HTTP status and body.
OAuthRefreshResult read_token_reply(int http_status, const QByteArray &body);
// Sends the request and reads the answer.
OAuthRefreshResult refresh_access_token(const OAuthRefreshRequest &r);

} // namespace orvalis
