// SPDX-License-Identifier: GPL-3.0-or-later

// The sign-in of a build made without Qt's OAuth module: the login's own
// checks as usual, then a clear message instead of the browser.
#include "gui/browser_sign_in.h"

#include <variant>

#include "core/report/oauth_provider.h"

namespace orvalis {

BrowserSignIn::BrowserSignIn(OAuthLogin login, BrowserSignInSeams seams, QObject *parent)
    : QObject(parent), login_(std::move(login)), seams_(std::move(seams))
{
}

BrowserSignIn::~BrowserSignIn() = default;

void BrowserSignIn::start()
{
    const auto endpoints = sign_in_endpoints(login_);
    if (const QString *why = std::get_if<QString>(&endpoints)) {
        Q_EMIT failed(*why);
        return;
    }
    Q_EMIT failed(QStringLiteral("accesso OAuth non disponibile in questa versione del programma "
                                 "(costruita senza il modulo OAuth di Qt): usare la password"));
}

void BrowserSignIn::cancel() {}

} // namespace orvalis
