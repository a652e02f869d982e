// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/provider_server.h"

#include "core/report/smtp_settings.h"

namespace orvalis {

// Maps an OAuth provider to its submission server, the one table that server_for_provider reads
// twice: for the chosen provider, and to recognise a server filled in earlier.
std::optional<SmtpServerFill> provider_smtp_server(const QString &provider)
{
    if (provider == OAUTH_MICROSOFT)
        return SmtpServerFill{QStringLiteral("smtp.office365.com"), DEFAULT_SMTP_PORT,
                              PROTO_STARTTLS};
    if (provider == OAUTH_GOOGLE)
        return SmtpServerFill{QStringLiteral("smtp.gmail.com"), DEFAULT_SMTP_PORT, PROTO_STARTTLS};
    return std::nullopt;
}

std::optional<SmtpServerFill> server_for_provider(const QString &provider,
                                                  const QString &current_server)
{
    const std::optional<SmtpServerFill> fill = provider_smtp_server(provider);
    if (!fill)
        return std::nullopt;
    const QString current = current_server.trimmed();
    // Case and outer spaces do not count: " SMTP.Gmail.com" is still replaced when the provider
    // changes to Microsoft.
    bool ours = current.isEmpty() || current.compare(DEFAULT_SMTP_SERVER, Qt::CaseInsensitive) == 0;
    // Each name listed here needs an entry in provider_smtp_server, as its result is dereferenced
    // directly.
    for (const QString &p : {OAUTH_MICROSOFT, OAUTH_GOOGLE})
        ours = ours || current.compare(provider_smtp_server(p)->server, Qt::CaseInsensitive) == 0;
    if (!ours)
        return std::nullopt;
    return fill;
}

} // namespace orvalis
