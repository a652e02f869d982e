// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/oauth_sign_in.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include "core/report/oauth_redirect.h"

namespace orvalis {

namespace {

// Builds the requests of an OAuth authorization-code sign-in with PKCE and reads what comes back;
// the network work is left to the caller. The verifier and the state are drawn first, and the
// browser address carries the state and the verifier's challenge. check_redirect then compares the
// returned state with the one sent, and the verifier itself goes out in the code exchange body.
// The caller must therefore keep the state, the verifier and the redirect URI from one step to the
// next. Failures come back as Italian text, not as exceptions.
constexpr auto BASE64URL = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray random_base64url(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // The buffer starts uninitialised, so this loop has to fill it completely. system() draws from
    // the operating system's generator, and bounded(256) gives 0 to 255.
    for (char &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return raw.toBase64(BASE64URL);
}

// Text from outside, cut short for a message.
QString clipped(QString s)
{
    constexpr int MAX = 200;
    // The ellipsis comes on top of the limit: a text of exactly 200 is returned whole, a longer
    // one ends up 201 long.
    if (s.size() > MAX)
        s = s.left(MAX) + QStringLiteral("\u2026");
    return s;
}

// The provider's words for a one-line message: control characters (line
// breaks among them) become spaces.
QString one_line(QString s)
{
    for (QChar &c : s)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    // Trimming comes after the replacement, so a text of nothing but line breaks ends up empty and
    // check_redirect takes it as absent.
    return clipped(s.trimmed());
}

// Only the value is escaped ("a+b" becomes "a%2Bb", a space "%20"), so the name must already be
// fit for a form.
QByteArray form_pair(const char *name, const QString &value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

QByteArray pkce_verifier() { return random_base64url(32); }

QByteArray pkce_challenge(const QByteArray &verifier)
{
    // The hash runs over the verifier's base64url characters, not the 32 random bytes behind them,
    // because those characters are what the server receives and hashes.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(BASE64URL);
}

QString new_sign_in_state() { return QString::fromLatin1(random_base64url(16)); }

bool same_secret(QByteArrayView a, QByteArrayView b)
{
    // Besides settling the answer, this keeps b[i] below within range.
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    // No early exit: a differing pair leaves bits set that later pairs cannot clear, e.g. 0x41 ^
    // 0x43 = 0x02.
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

QUrl authorization_url(const OAuthEndpoints &to, const QString &client_id,
                       const QString &redirect_uri, const QString &state,
                       const QByteArray &challenge)
{
    // Values go in percent-encoded: QUrlQuery keeps an escape as it is, so
    // a "+", "&" or "%" typed in a scope or client ID arrives as typed.
    QUrlQuery query(to.authorization);
    const auto add = [&query](const QString &name, const QString &value) {
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("response_type"), QStringLiteral("code"));
    add(QStringLiteral("client_id"), client_id);
    add(QStringLiteral("redirect_uri"), redirect_uri);
    add(QStringLiteral("scope"), to.scope);
    add(QStringLiteral("state"), state);
    add(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    add(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // addQueryItem appends and does not replace, so an extra named like one of the parameters
    // above would appear twice.
    for (const auto &[name, value] : to.authorization_extras)
        add(name, value);
    QUrl url = to.authorization;
    // setQuery replaces the whole query; the address's own items survive because `query` was
    // started from them.
    url.setQuery(query);
    return url;
}

QByteArray code_exchange_body(const QString &code, const QString &redirect_uri,
                              const QString &client_id, const QString &client_secret,
                              const QByteArray &verifier)
{
    QByteArray body = "grant_type=authorization_code&" + form_pair("code", code) + '&'
                      + form_pair("redirect_uri", redirect_uri) + '&'
                      + form_pair("client_id", client_id) + '&'
                      + form_pair("code_verifier", QString::fromLatin1(verifier));
    // An empty secret leaves the field out altogether instead of sending it without a value.
    if (!client_secret.isEmpty())
        body += '&' + form_pair("client_secret", client_secret);
    return body;
}

// An empty `state` argument refuses any redirect, since two empty strings would otherwise compare
// as equal.
std::optional<QString> check_redirect(const RedirectParams &params, const QString &state)
{
    if (params.repeated)
        return QStringLiteral("risposta di accesso non valida (parametro ripetuto)");
    // Read before the state, so a refusal is told in the provider's words even if its state is
    // missing; no code is accepted on this path.
    if (const QString error = one_line(params.error); !error.isEmpty()) {
        QString why = QStringLiteral("accesso rifiutato dal provider (") + error;
        const QString description = one_line(params.error_description);
        if (!description.isEmpty())
            why += QStringLiteral(": ") + description;
        return why + QLatin1Char(')');
    }
    // Another page may send the browser to our address: only the answer to
    // the request this sign-in made carries its state.
    if (state.isEmpty() || !params.has_state || !same_secret(params.state.toUtf8(), state.toUtf8()))
        return QStringLiteral("risposta di accesso non valida (state diverso da quello inviato)");
    if (params.code.isEmpty())
        return QStringLiteral("risposta di accesso senza codice di autorizzazione");
    return std::nullopt;
}

std::variant<QVariantMap, QString> read_code_exchange_reply(int http_status, const QByteArray &body)
{
    // A body that is not a JSON object gives an empty object here, so the lookups below yield
    // empty strings and the reply is refused as an HTTP error or for its missing token.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const QString error = o.value(QLatin1String("error")).toString();
    // An error member counts even with status 200. A 400 with "invalid_grant" ends in "(HTTP 400,
    // invalid_grant)".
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
    // A signed JWT is header.payload.signature. The signature is not verified here, so the name
    // found must not decide access.
    if (parts.size() != 3)
        return {};
    // Without the abort option, characters outside the alphabet would be skipped and a damaged
    // payload decoded to something else.
    const auto payload = QByteArray::fromBase64Encoding(
        parts[1], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        return {};
    const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
    // The order is the precedence. A claim that is missing, blank or not a string reads as empty,
    // and the next one is tried.
    for (const char *claim : {"email", "preferred_username", "upn"}) {
        const QString v = claims.value(QLatin1String(claim)).toString().trimmed();
        if (!v.isEmpty())
            return clipped(v);
    }
    return {};
}

} // namespace orvalis
