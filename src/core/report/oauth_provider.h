// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where an OAuth 2.0 sign-in goes for each provider: the authorization and
// token endpoints and the scope that allows SMTP submission.
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>
#include <variant>

#include "core/report/smtp_settings.h"

namespace orvalis {

struct OAuthEndpoints {
    QUrl authorization;
    QUrl token;
    QString scope;
    // Parameters the provider needs in the authorization request besides
    // the usual ones.
    QList<std::pair<QString, QString>> authorization_extras = {};
};

// The endpoints of `login`'s provider: Microsoft's identity platform for its
// tenant, Google's, or the typed ones for "other". A tenant that is not a
// plain name (letters, digits, dots, hyphens), a URL that is not https with
// a host, or an empty scope is refused with a description.
std::variant<OAuthEndpoints, QString> oauth_endpoints(const OAuthLogin &login);

// Where a browser sign-in with `login` goes: oauth_endpoints(), once the
// login also names its registered application (client ID); otherwise why
// it cannot start.
std::variant<OAuthEndpoints, QString> sign_in_endpoints(const OAuthLogin &login);

} // namespace orvalis
