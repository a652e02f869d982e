// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The OAuth 2.0 sign-in for the result e-mail, in the system browser: the
// authorization code flow with PKCE (S256) and a redirect to a free port of
// 127.0.0.1, through Qt's OAuth module. It runs on the UI thread, driven by
// the event loop, and ends with exactly one of its two signals.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

#include "core/report/smtp_settings.h"

class QOAuth2AuthorizationCodeFlow;
class QTimer;

namespace orvalis {

class LoopbackReplyHandler;

// What the sign-in takes from outside.
struct BrowserSignInSeams {
    // Opens the authorization page; false when no browser could be started.
    // Empty: the system browser (QDesktopServices::openUrl).
    std::function<bool(const QUrl &)> open_browser;
    // Trust these instead of the system store for the token endpoint.
    QList<QSslCertificate> trusted_cas;
    // How long the user has to complete the sign-in in the browser.
    int timeout_ms = 5 * 60 * 1000;
};

struct SignInResult {
    QString refresh_token; // kept, scrambled, in the settings file on save
    QString account; // who signed in, when the provider says; else empty
};

class BrowserSignIn : public QObject {
    Q_OBJECT
public:
    BrowserSignIn(OAuthLogin login, BrowserSignInSeams seams, QObject *parent = nullptr);
    ~BrowserSignIn() override;

    // Opens the browser on the provider's page; the outcome comes as a
    // signal, possibly before this returns (an invalid login, no browser).
    void start();
    // Gives up without a signal: the loopback port is closed at once.
    void cancel();
    bool running() const { return running_; }

Q_SIGNALS:
    void signed_in(const orvalis::SignInResult &result);
    void failed(const QString &reason);

private:
    void redirect_received(const QVariantMap &params);
    void granted();
    void fail(const QString &why);
    void end();

    OAuthLogin login_;
    BrowserSignInSeams seams_;
    QByteArray verifier_;
    bool running_ = false;
    QPointer<QOAuth2AuthorizationCodeFlow> flow_;
    QPointer<LoopbackReplyHandler> handler_;
    QTimer *deadline_ = nullptr;
};

} // namespace orvalis
