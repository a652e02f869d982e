// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The checks of an OAuth 2.0 sign-in with the system browser (RFC 8252):
// the PKCE pair (RFC 7636, S256), the state that ties the redirect to this
// sign-in, and what the redirect to the loopback address brought back.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>
#include <variant>

#include "core/report/oauth_provider.h"

namespace orvalis {

struct RedirectParams;

// What the program answers to the browser once the redirect has come back.
inline const QString SIGN_IN_DONE_PAGE = QStringLiteral(
    "Accesso completato: puoi chiudere questa finestra.");

// A new code verifier: 32 random bytes as base64url without padding (43
// characters of the unreserved set).
QByteArray pkce_verifier();
// The S256 challenge of `verifier`: base64url without padding of its SHA-256.
QByteArray pkce_challenge(const QByteArray &verifier);
// A new random state, 16 bytes (128 bits) as base64url without padding.
QString new_sign_in_state();

// Whether two secrets are the same, in a time that depends on their
// lengths only, not on where they differ.
bool same_secret(QByteArrayView a, QByteArrayView b);

// The address the browser opens: `to.authorization` (with any query it has)
// and response_type=code, the client ID, the redirect URI, the scope, the
// state, the S256 challenge and the provider's extra parameters.
QUrl authorization_url(const OAuthEndpoints &to, const QString &client_id,
                       const QString &redirect_uri, const QString &state,
                       const QByteArray &challenge);

// The form that trades the code for tokens (RFC 6749, 4.1.3, with the PKCE
// verifier); the client secret only when there is one.
QByteArray code_exchange_body(const QString &code, const QString &redirect_uri,
                              const QString &client_id, const QString &client_secret,
                              const QByteArray &verifier);

// The redirect's parameters read against the state sent: nothing when it
// carries a code for this sign-in, else why it is refused (a parameter given
// twice, the provider's error, a missing or different state, a missing
// code). The provider's words come as plain text on one line, cut short.
std::optional<QString> check_redirect(const RedirectParams &params, const QString &state);

// The token endpoint's answer to the authorization code: its members, with
// an access and a refresh token among them, or why there are none.
std::variant<QVariantMap, QString> read_code_exchange_reply(int http_status,
                                                            const QByteArray &body);

// The account an ID token names ("email", else "preferred_username", else
// "upn"), read for display only; empty when there is none or the token is
// not a JWT.
QString account_of_id_token(const QString &id_token);

} // namespace orvalis
