// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The SMTP server that goes with an OAuth provider: choosing an OAuth login
// and a provider fills in the provider's own submission server, port and
// protocol, unless the user typed a server of their own.
#include <QString>

#include <optional>

namespace orvalis {

struct SmtpServerFill {
    QString server;
    QString port;
    QString protocol;

    bool operator==(const SmtpServerFill &) const = default;
};

// The submission server of `provider` (one of the OAUTH_ names), as its
// documentation gives it; nothing for "other", which has none.
std::optional<SmtpServerFill> provider_smtp_server(const QString &provider);

// What the form's server, port and protocol become when the login "OAuth
// 2.0" with `provider` is chosen while the server field holds
// `current_server`: the provider's server, port and protocol when the field
// is empty or holds a server the program itself fills in (the form's
// default or a provider's); nothing when the provider has no server or the
// field holds one the user typed.
std::optional<SmtpServerFill> server_for_provider(const QString &provider,
                                                  const QString &current_server);

} // namespace orvalis
