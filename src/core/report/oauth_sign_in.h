// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The checks of an OAuth 2.0 sign-in with the system browser (RFC 8252):
// the PKCE pair (RFC 7636, S256), the state that ties the redirect to this
// sign-in, and what the redirect to the loopback address brought back.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace orvalis {

// What the program answers to the browser once the redirect has come back.
inline const QString SIGN_IN_DONE_PAGE = QStringLiteral(
    "Accesso completato: puoi chiudere questa finestra.");

// A new code verifier: 32 random bytes as base64url without padding (43
// characters of the unreserved set).
QByteArray pkce_verifier();
// The S256 challenge of `verifier`: base64url without padding of its SHA-256.
QByteArray pkce_challenge(const QByteArray &verifier);
// A new random state, 16 bytes as base64url without padding.
QString new_sign_in_state();

// The redirect's parameters read against the state sent: nothing when it
// carries a code for this sign-in, else why it is refused (the provider's
// error, a missing or different state, a missing code).
std::optional<QString> check_redirect(const QVariantMap &params, const QString &state);

// The token endpoint's answer to the authorization code: its members, with
// an access and a refresh token among them, or why there are none.
std::variant<QVariantMap, QString> read_code_exchange_reply(int http_status,
                                                            const QByteArray &body);

// The account an ID token names ("email", else "preferred_username", else
// "upn"), read for display only; empty when there is none or the token is
// not a JWT.
QString account_of_id_token(const QString &id_token);

} // namespace orvalis
