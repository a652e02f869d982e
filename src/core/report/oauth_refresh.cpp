// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/oauth_refresh.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace orvalis {

namespace {

QByteArray form_pair(const char *name, const QString &value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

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
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const QString error = o.value(QLatin1String("error")).toString();
    // RFC 6749, 5.2: a refresh token that is expired, revoked or for
    // another client is "invalid_grant".
    if (error == QLatin1String("invalid_grant"))
        return failed(OAUTH_EXPIRED, true);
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

OAuthRefreshResult refresh_access_token(const OAuthRefreshRequest &r)
{
    // The refresh token and the client secret go in the body: never over
    // a connection that is not encrypted.
    if (r.token_url.scheme() != QLatin1String("https") || r.token_url.host().isEmpty())
        return failed(QStringLiteral("indirizzo del token OAuth non valido (serve https://)"));
    QNetworkAccessManager net;
    QNetworkRequest req(r.token_url);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QByteArrayLiteral("application/x-www-form-urlencoded"));
    req.setRawHeader("Accept", "application/json");
    req.setTransferTimeout(r.timeout_ms);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!r.trusted_cas.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(r.trusted_cas);
        req.setSslConfiguration(tls);
    }
    QNetworkReply *reply = net.post(req, oauth_refresh_body(r));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString error_text = reply->errorString();
    delete reply;
    // An HTTP error still carries the provider's JSON; anything below HTTP
    // (no connection, TLS, time-out) does not.
    if (status == 0 || (error != QNetworkReply::NoError && body.isEmpty()))
        return failed(QStringLiteral("rinnovo dell'accesso OAuth non riuscito: ") + error_text);
    return read_token_reply(status, body);
}

} // namespace orvalis
