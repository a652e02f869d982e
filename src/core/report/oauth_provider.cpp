// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/oauth_provider.h"

namespace orvalis {

namespace {

// A tenant goes into the URL's path: a GUID, a domain name or one of the
// names "organizations", "common", "consumers", nothing that could change
// the path or the host.
bool plain_tenant(const QString &t)
{
    // oauth_endpoints() puts the default in place of a blank tenant before it asks. The leading
    // dot has a test of its own because "." and ".." pass the character test below, yet in a URL's
    // path they are steps, not names.
    if (t.isEmpty() || t.size() > 256 || t.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : t) {
        // Plain ASCII ranges, so accented letters and look-alikes from other alphabets fail too.
        // "a/b" stops at the slash, and "%", "?", "#" and "@" are refused likewise.
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                        || c == QLatin1Char('-');
        if (!ok)
            return false;
    }
    return true;
}

std::variant<QUrl, QString> https_url(const QString &text, const QString &what)
{
    // Trimming forgives blanks around a pasted address. Strict mode then makes a malformed one,
    // say with a stray "%", invalid instead of quietly repairing it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return what + QStringLiteral(" non valido (serve un indirizzo https://)");
    return url;
}

} // namespace

// Each provider's branch returns by itself, and the first problem found is the only one reported.
// A missing client ID is not noticed here but in sign_in_endpoints().
std::variant<OAuthEndpoints, QString> oauth_endpoints(const OAuthLogin &login)
{
    if (login.provider == OAUTH_MICROSOFT) {
        const QString tenant = login.tenant.trimmed().isEmpty() ? DEFAULT_TENANT
                                                                : login.tenant.trimmed();
        // This has to come before the joining below: once in the text, a "/" or "?" would be read
        // as part of the URL's structure.
        if (!plain_tenant(tenant))
            return QStringLiteral("tenant non valido: \"") + tenant + QLatin1Char('"');
        const QString base = QStringLiteral("https://login.microsoftonline.com/") + tenant
                             + QStringLiteral("/oauth2/v2.0/");
        // Here "offline_access" in the scope is what asks for a refresh token, so no extra
        // parameters are needed.
        return OAuthEndpoints{
            QUrl(base + QStringLiteral("authorize")), QUrl(base + QStringLiteral("token")),
            QStringLiteral("https://outlook.office.com/SMTP.Send offline_access")};
    }
    if (login.provider == OAUTH_GOOGLE)
        // Google hands out a refresh token only when asked for offline use,
        // and on a repeated sign-in only when the consent is asked again.
        return OAuthEndpoints{QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")),
                              QUrl(QStringLiteral("https://oauth2.googleapis.com/token")),
                              QStringLiteral("https://mail.google.com/"),
                              {{QStringLiteral("access_type"), QStringLiteral("offline")},
                               {QStringLiteral("prompt"), QStringLiteral("consent")}}};
    // An unknown provider is an error and never falls through to the typed addresses below.
    if (login.provider != OAUTH_OTHER)
        return QStringLiteral("fornitore OAuth sconosciuto: \"") + login.provider
               + QLatin1Char('"');
    const auto authorization = https_url(login.auth_url,
                                         QStringLiteral("indirizzo di autorizzazione"));
    if (const QString *why = std::get_if<QString>(&authorization))
        return *why;
    const auto token = https_url(login.token_url, QStringLiteral("indirizzo del token"));
    if (const QString *why = std::get_if<QString>(&token))
        return *why;
    // There is no default scope for a typed provider. Only the ends are trimmed, as inner spaces
    // separate one scope from the next.
    if (login.scope.trimmed().isEmpty())
        return QStringLiteral("ambito (scope) non indicato");
    return OAuthEndpoints{std::get<QUrl>(authorization), std::get<QUrl>(token),
                          login.scope.trimmed()};
}

std::variant<OAuthEndpoints, QString> sign_in_endpoints(const OAuthLogin &login)
{
    auto endpoints = oauth_endpoints(login);
    // A failure from oauth_endpoints() goes out unchanged, even when the client ID is missing as
    // well.
    if (std::holds_alternative<OAuthEndpoints>(endpoints) && login.client_id.trimmed().isEmpty())
        return QStringLiteral("inserire il client ID dell'applicazione registrata");
    return endpoints;
}

} // namespace orvalis
