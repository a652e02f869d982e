// SPDX-License-Identifier: GPL-3.0-or-later

// A QTcpServer on 127.0.0.1 waits for the browser's redirect; each
// connection to it has REDIRECT_MAX_HEAD bytes and request_timeout_ms to say
// what it wants, and anything but the redirect gets a short 404 while the
// listener waits on. The redirect's state is checked before anything else
// happens; then the listener closes, the code goes to the token endpoint
// through the token refresh's own https-only request, and the browser's
// connection is held until the outcome is known, so that its page tells
// the truth.
#include "core/report/browser_sign_in.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>
#include <variant>

#include "core/report/oauth_provider.h"
#include "core/report/oauth_redirect.h"
#include "core/report/oauth_refresh.h"
#include "core/report/oauth_sign_in.h"

namespace orvalis {

namespace {

constexpr int TOKEN_TIMEOUT_MS = 30000;
// The redirect URI's path: what the browser must ask for.
constexpr QByteArrayView REDIRECT_PATH = "/";

} // namespace

BrowserSignIn::BrowserSignIn(OAuthLogin login, BrowserSignInSeams seams, QObject *parent)
    : QObject(parent), login_(std::move(login)), seams_(std::move(seams))
{
}

BrowserSignIn::~BrowserSignIn() { cancel(); }

void BrowserSignIn::start()
{
    cancel();
    const auto endpoints = sign_in_endpoints(login_);
    if (const QString *why = std::get_if<QString>(&endpoints)) {
        Q_EMIT failed(*why);
        return;
    }
    const OAuthEndpoints &to = std::get<OAuthEndpoints>(endpoints);
    running_ = true;
    token_url_ = to.token;

    listener_ = new QTcpServer(this);
    if (!listener_->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        fail(QStringLiteral("impossibile ricevere la risposta dell'accesso su 127.0.0.1"));
        return;
    }
    connect(listener_, &QTcpServer::newConnection, this, &BrowserSignIn::accept_connections);
    redirect_uri_ = QStringLiteral("http://127.0.0.1:%1/").arg(listener_->serverPort());

    // PKCE: the challenge goes with the authorization request, the verifier
    // with the code, so that a code caught on the way is worth nothing.
    state_ = new_sign_in_state();
    verifier_ = pkce_verifier();
    address_ = authorization_url(to, login_.client_id.trimmed(), redirect_uri_, state_,
                                 pkce_challenge(verifier_));

    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("accesso non completato in tempo (la finestra del browser è "
                            "stata chiusa?): riprova con «Accedi…»"));
    });
    deadline_->start(seams_.timeout_ms);

    const bool opened = seams_.open_browser && seams_.open_browser(address_);
    if (running_ && !opened)
        Q_EMIT browser_not_opened(address_);
}

void BrowserSignIn::accept_connections()
{
    while (listener_ && listener_->hasPendingConnections()) {
        QTcpSocket *socket = listener_->nextPendingConnection();
        // Owned here, so that closing the listener leaves answers going out.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { reading_.remove(socket); });
        if (reading_.size() >= SIGN_IN_MAX_CONNECTIONS) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        reading_.insert(socket, QByteArray());
        // Whatever happens, the connection is gone after this limit.
        auto *limit = new QTimer(socket);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        limit->start(seams_.request_timeout_ms);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read_request(socket); });
    }
}

void BrowserSignIn::read_request(QTcpSocket *socket)
{
    const auto it = reading_.find(socket);
    if (it == reading_.end())
        return;
    QByteArray &head = it.value();
    // Never more than the limit in memory: what lies beyond it is not read.
    head += socket->read(REDIRECT_MAX_HEAD - head.size());
    const RedirectRequest r = read_redirect_request(head, REDIRECT_PATH);
    if (r.kind == RedirectRequest::Kind::incomplete)
        return;
    reading_.erase(it);
    socket->disconnect(this);
    if (r.kind == RedirectRequest::Kind::redirect && running_ && !browser_)
        redirect_received(socket, r.params);
    else
        answer(socket, not_found_answer());
}

void BrowserSignIn::redirect_received(QTcpSocket *socket, const RedirectParams &params)
{
    if (const std::optional<QString> why = check_redirect(params, state_)) {
        answer(socket, redirect_answer(*why));
        fail(*why);
        return;
    }
    // The one redirect of this sign-in: nothing more is listened to, and its
    // connection waits for the outcome (the token request has its own limit).
    browser_ = socket;
    for (QTimer *limit : socket->findChildren<QTimer *>())
        limit->stop();
    listener_->close();
    exchange_code(params.code);
}

void BrowserSignIn::exchange_code(const QString &code)
{
    net_ = new QNetworkAccessManager(this);
    TokenPost post;
    post.url = token_url_;
    post.form = code_exchange_body(code, redirect_uri_, login_.client_id.trimmed(),
                                   login_.client_secret, verifier_);
    post.trusted_cas = seams_.trusted_cas;
    post.timeout_ms = TOKEN_TIMEOUT_MS;
    QNetworkReply *reply = post_to_token_endpoint(*net_, post);
    if (!reply) {
        fail(TOKEN_URL_NOT_HTTPS);
        return;
    }
    exchange_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { code_exchanged(reply); });
}

void BrowserSignIn::code_exchanged(QNetworkReply *reply)
{
    reply->deleteLater();
    exchange_ = nullptr;
    const TokenAnswer got = token_answer(*reply, TOKEN_TIMEOUT_MS);
    if (!got.failure.isEmpty()) {
        fail(got.failure);
        return;
    }
    const auto tokens = read_code_exchange_reply(got.http_status, got.body);
    if (const QString *why = std::get_if<QString>(&tokens)) {
        fail(*why);
        return;
    }
    const QVariantMap &t = std::get<QVariantMap>(tokens);
    SignInResult r;
    r.refresh_token = t.value(QStringLiteral("refresh_token")).toString();
    r.account = account_of_id_token(t.value(QStringLiteral("id_token")).toString());
    end({});
    Q_EMIT signed_in(r);
}

void BrowserSignIn::answer(QTcpSocket *socket, const QByteArray &bytes)
{
    socket->write(bytes);
    socket->disconnectFromHost();
}

void BrowserSignIn::fail(const QString &why)
{
    if (!running_)
        return;
    end(why);
    Q_EMIT failed(why);
}

void BrowserSignIn::cancel()
{
    if (running_)
        end(QStringLiteral("accesso annullato nel programma"));
}

void BrowserSignIn::end(const QString &page_failure)
{
    running_ = false;
    verifier_.clear();
    state_.clear();
    if (deadline_) {
        deadline_->stop();
        deadline_->deleteLater();
        deadline_ = nullptr;
    }
    if (exchange_) {
        exchange_->disconnect(this);
        exchange_->abort();
        exchange_ = nullptr;
    }
    if (net_) {
        net_->deleteLater();
        net_ = nullptr;
    }
    if (listener_) {
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
    }
    // Connections still being read are dropped; answers already given go on
    // out, each connection closing itself once sent or at its time limit.
    const QList<QTcpSocket *> unread = reading_.keys();
    reading_.clear();
    for (QTcpSocket *s : unread) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    if (browser_) {
        answer(browser_, redirect_answer(page_failure));
        // It may never read its page: it goes after the usual limit.
        QTimer::singleShot(seams_.request_timeout_ms, browser_.data(), [s = browser_.data()] {
            s->abort();
            s->deleteLater();
        });
        browser_ = nullptr;
    }
}

} // namespace orvalis
