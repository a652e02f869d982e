// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/oauth_sign_in.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QUrl>

namespace orvalis {

namespace {

constexpr auto BASE64URL = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray random_base64url(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return raw.toBase64(BASE64URL);
}

// A redirect's value as it came, percent-decoded once.
QString param(const QVariantMap &params, const char *name)
{
    return QUrl::fromPercentEncoding(params.value(QLatin1String(name)).toByteArray());
}

// A redirect's words for people, where a browser may have sent spaces as "+".
QString words(const QVariantMap &params, const char *name)
{
    QByteArray v = params.value(QLatin1String(name)).toByteArray();
    v.replace('+', ' ');
    return QUrl::fromPercentEncoding(v);
}

// Text from outside, cut short for a message.
QString clipped(QString s)
{
    constexpr int MAX = 200;
    if (s.size() > MAX)
        s = s.left(MAX) + QStringLiteral("\u2026");
    return s;
}

} // namespace

QByteArray pkce_verifier() { return random_base64url(32); }

QByteArray pkce_challenge(const QByteArray &verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(BASE64URL);
}

QString new_sign_in_state() { return QString::fromLatin1(random_base64url(16)); }

std::optional<QString> check_redirect(const QVariantMap &params, const QString &state)
{
    const QString error = words(params, "error");
    if (!error.isEmpty()) {
        QString why = QStringLiteral("accesso rifiutato dal provider (") + clipped(error);
        const QString description = words(params, "error_description");
        if (!description.isEmpty())
            why += QStringLiteral(": ") + clipped(description);
        return why + QLatin1Char(')');
    }
    // Another page may send the browser to our address: only the answer to
    // the request this sign-in made carries its state.
    if (state.isEmpty() || param(params, "state") != state)
        return QStringLiteral("risposta di accesso non valida (state diverso da quello inviato)");
    if (param(params, "code").isEmpty())
        return QStringLiteral("risposta di accesso senza codice di autorizzazione");
    return std::nullopt;
}

std::variant<QVariantMap, QString> read_code_exchange_reply(int http_status, const QByteArray &body)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const QString error = o.value(QLatin1String("error")).toString();
    if (http_status != 200 || !error.isEmpty()) {
        QString why =
            QStringLiteral("codice di accesso rifiutato dal provider (HTTP %1").arg(http_status);
        if (!error.isEmpty())
            why += QStringLiteral(", ") + clipped(error);
        return why + QLatin1Char(')');
    }
    if (o.value(QLatin1String("access_token")).toString().isEmpty())
        return QStringLiteral("risposta non valida del server OAuth: manca il token di accesso");
    // Without a refresh token every send would need a new sign-in.
    if (o.value(QLatin1String("refresh_token")).toString().isEmpty())
        return QStringLiteral("il provider non ha rilasciato un token di rinnovo "
                              "(manca l'autorizzazione offline_access?)");
    return o.toVariantMap();
}

QString account_of_id_token(const QString &id_token)
{
    const QList<QByteArray> parts = id_token.toLatin1().split('.');
    if (parts.size() != 3)
        return {};
    const auto payload = QByteArray::fromBase64Encoding(
        parts[1], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        return {};
    const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
    for (const char *claim : {"email", "preferred_username", "upn"}) {
        const QString v = claims.value(QLatin1String(claim)).toString().trimmed();
        if (!v.isEmpty())
            return clipped(v);
    }
    return {};
}

} // namespace orvalis
