// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The OAuth 2.0 sign-in for the result e-mail, in the system browser: the
// authorization code flow (RFC 6749, 4.1) with PKCE (RFC 7636, S256) and a
// redirect to 127.0.0.1 at a port the system picks (RFC 8252, 7.3), on
// QtNetwork alone. It runs on the thread that owns it (the UI thread),
// driven by the event loop, and ends with exactly one of its two signals,
// or with none when cancelled.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

#include "core/report/smtp_settings.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace orvalis {

struct RedirectParams;

// What the sign-in takes from outside.
struct BrowserSignInSeams {
    // Opens the authorization page; false when no browser could be started.
    // Empty: there is none (the program gives the system browser).
    std::function<bool(const QUrl &)> open_browser;
    // Trust these instead of the system store for the token endpoint.
    QList<QSslCertificate> trusted_cas;
    // How long the user has to complete the sign-in in the browser.
    int timeout_ms = 5 * 60 * 1000;
    // How long a connection to the loopback listener has to send its
    // request line and headers.
    int request_timeout_ms = 10 * 1000;
};

struct SignInResult {
    QString refresh_token; // kept, scrambled, in the settings file on save
    QString account; // who signed in, when the provider says; else empty
};

// The most connections to the listener that are read at once; more are
// closed as they come.
inline constexpr int SIGN_IN_MAX_CONNECTIONS = 16;

class BrowserSignIn : public QObject {
    Q_OBJECT
public:
    BrowserSignIn(OAuthLogin login, BrowserSignInSeams seams, QObject *parent = nullptr);
    ~BrowserSignIn() override;

    // Listens on 127.0.0.1 and opens the browser on the provider's page; the
    // outcome comes as a signal, possibly before this returns (an invalid
    // login). The listener lives until the redirect, a cancel or the time
    // limit.
    void start();
    // Gives up without a signal: the loopback port is closed at once.
    void cancel();
    bool running() const { return running_; }
    // The provider's page the browser was sent to (empty before start()).
    QUrl address() const { return address_; }

Q_SIGNALS:
    void signed_in(const orvalis::SignInResult &result);
    void failed(const QString &reason);
    // No browser could be opened: the sign-in goes on, for the user to open
    // `address` in a browser of their own.
    void browser_not_opened(const QUrl &address);

private:
    void accept_connections();
    void read_request(QTcpSocket *socket);
    void redirect_received(QTcpSocket *socket, const RedirectParams &params);
    void exchange_code(const QString &code);
    void code_exchanged(QNetworkReply *reply);
    void answer(QTcpSocket *socket, const QByteArray &bytes);
    void fail(const QString &why);
    void end(const QString &page_failure);

    OAuthLogin login_;
    BrowserSignInSeams seams_;
    bool running_ = false;
    QUrl token_url_;
    QString redirect_uri_;
    QString state_;
    QByteArray verifier_;
    QUrl address_;
    QTcpServer *listener_ = nullptr;
    QTimer *deadline_ = nullptr;
    QHash<QTcpSocket *, QByteArray> reading_; // connections and the head read so far
    QPointer<QTcpSocket> browser_; // the redirect's connection, answered at the end
    QNetworkAccessManager *net_ = nullptr;
    QPointer<QNetworkReply> exchange_;
};

} // namespace orvalis
