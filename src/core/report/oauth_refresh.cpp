// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/oauth_refresh.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include "core/common/text_format.h"

namespace orvalis {

namespace {

QByteArray form_pair(const char *name, const QString &value)
{
    // The encoding escapes "&", "=" and "+", so a value cannot end its own field: "a+b/c=" becomes
    // "a%2Bb%2Fc%3D". `name` is written as it is.
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

// `why` must not be empty, because ok() judges by the failure text alone.
OAuthRefreshResult failed(const QString &why, bool sign_in_again = false)
{
    OAuthRefreshResult r;
    r.failure = why;
    r.sign_in_again = sign_in_again;
    return r;
}

} // namespace

QByteArray oauth_refresh_body(const OAuthRefreshRequest &r)
{
    QByteArray body = "grant_type=refresh_token&" + form_pair("refresh_token", r.refresh_token)
                      + '&' + form_pair("client_id", r.client_id);
    if (!r.client_secret.isEmpty())
        body += '&' + form_pair("client_secret", r.client_secret);
    if (!r.scope.isEmpty())
        body += '&' + form_pair("scope", r.scope);
    return body;
}

OAuthRefreshResult read_token_reply(int http_status, const QByteArray &body)
{
    // A body that is not a JSON object gives an empty object here, and each lookup below then
    // gives an empty string. Such a reply ends as a refused status or as a missing access token,
    // with no parse check needed.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    // Read before the status is judged, because "invalid_grant" normally comes with HTTP 400 and
    // would otherwise end as a general refusal without `sign_in_again`.
    const QString error = o.value(QLatin1String("error")).toString();
    // RFC 6749, 5.2: a refresh token that is expired, revoked or for
    // another client is "invalid_grant".
    if (error == QLatin1String("invalid_grant"))
        return failed(OAUTH_EXPIRED, true);
    // An error named in a 200 reply counts as a refusal too. HTTP 401 with "invalid_client" ends
    // the message with "(HTTP 401, invalid_client)".
    if (http_status != 200 || !error.isEmpty()) {
        QString why =
            QStringLiteral("rinnovo dell'accesso OAuth rifiutato (HTTP %1").arg(http_status);
        if (!error.isEmpty())
            why += QStringLiteral(", ") + error;
        return failed(why + QLatin1Char(')'));
    }
    const QString access = o.value(QLatin1String("access_token")).toString();
    if (access.isEmpty())
        return failed(
            QStringLiteral("risposta non valida del server OAuth: manca il token di accesso"));
    OAuthRefreshResult r;
    r.access_token = access;
    r.refresh_token = o.value(QLatin1String("refresh_token")).toString();
    return r;
}

// The reply is a child of `net`, so `net` must outlive it. Callers must test for null before using
// it.
QNetworkReply *post_to_token_endpoint(QNetworkAccessManager &net, const TokenPost &post)
{
    if (post.url.scheme() != QLatin1String("https") || post.url.host().isEmpty())
        return nullptr;
    QNetworkRequest req(post.url);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QByteArrayLiteral("application/x-www-form-urlencoded"));
    req.setRawHeader("Accept", "application/json");
    // When this limit runs out Qt aborts the transfer with OperationCanceledError, which
    // token_transport_failure() therefore reports as a time-out.
    req.setTransferTimeout(post.timeout_ms);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    // The given certificates replace the default list rather than add to it, so an empty list must
    // leave the configuration alone, or no server would be trusted.
    if (!post.trusted_cas.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(post.trusted_cas);
        req.setSslConfiguration(tls);
    }
    return net.post(req, post.form);
}

QString token_transport_failure(int network_error, const QString &error_text, int timeout_ms)
{
    switch (QNetworkReply::NetworkError(network_error)) {
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("certificato non attendibile del server dei token OAuth (")
               + error_text + QLatin1Char(')');
    case QNetworkReply::OperationCanceledError: // the transfer's time limit
    case QNetworkReply::TimeoutError:
        // Rounded up to whole seconds: 1500 ms gives 2 and 10000 ms gives 10, so a short limit is
        // not shown as 0.
        return QStringLiteral("nessuna risposta dal server dei token OAuth entro %1 secondi")
            .arg(fmt_count((timeout_ms + 999) / 1000));
    default:
        return QStringLiteral("server dei token OAuth non raggiungibile (") + error_text
               + QLatin1Char(')');
    }
}

// Meant for a finished reply and called once, as readAll() takes the body out of it.
TokenAnswer token_answer(QNetworkReply &reply, int timeout_ms)
{
    TokenAnswer a;
    // Without an HTTP answer the attribute is unset and becomes 0, which the test below takes as a
    // transport failure.
    a.http_status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply.readAll();
    // An HTTP error still carries the provider's JSON; anything below HTTP
    // (no connection, TLS, time-out) does not.
    if (a.http_status == 0 || (reply.error() != QNetworkReply::NoError && a.body.isEmpty()))
        a.failure = token_transport_failure(reply.error(), reply.errorString(), timeout_ms);
    return a;
}

OAuthRefreshResult refresh_access_token(const OAuthRefreshRequest &r)
{
    // The refresh token and the client secret go in the body: never over
    // a connection that is not encrypted.
    QNetworkAccessManager net;
    QNetworkReply *reply = post_to_token_endpoint(
        net, TokenPost{r.token_url, oauth_refresh_body(r), r.trusted_cas, r.timeout_ms});
    if (!reply)
        return failed(TOKEN_URL_NOT_HTTPS);
    // The local loop makes the call blocking while network events still run. A reply that has
    // already finished will not signal again, so exec() is skipped for it; otherwise the loop
    // would have nothing to end it.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // The answer holds its own copy of status, body and failure text, so the reply can be deleted
    // before they are used.
    const TokenAnswer answer = token_answer(*reply, r.timeout_ms);
    delete reply;
    // A transport failure leaves `sign_in_again` unset: the provider has not refused the refresh
    // token, so a later attempt may still work. HTTP errors that came with a body go on to
    // read_token_reply().
    if (!answer.failure.isEmpty())
        return failed(QStringLiteral("rinnovo dell'accesso OAuth non riuscito: ") + answer.failure);
    return read_token_reply(answer.http_status, answer.body);
}

} // namespace orvalis
