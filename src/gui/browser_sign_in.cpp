// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's QOAuth2AuthorizationCodeFlow builds the authorization URL and trades
// the code for tokens; QOAuthHttpServerReplyHandler listens on 127.0.0.1 for
// the browser's redirect and answers it with a short page. Around them this
// file adds what the flow leaves out: the PKCE parameters, a redirect
// refused with a message when its state or code is wrong or it carries an
// error, the token endpoint's refusals told, a time limit, and the token
// endpoint's certificate checked against given CAs where tests need it.
#include "gui/browser_sign_in.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMultiMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QSslConfiguration>
#include <QTimer>

#include <utility>
#include <variant>

#include "core/report/oauth_provider.h"
#include "core/report/oauth_sign_in.h"

namespace orvalis {

// The loopback listener, which also reads the token endpoint's answer: Qt's
// own handler drops a refusal with no more than a warning on the console.
class LoopbackReplyHandler final : public QOAuthHttpServerReplyHandler {
public:
    explicit LoopbackReplyHandler(QObject *parent)
        : QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, parent)
    {
    }
    std::function<void(const QString &)> on_failure;

    void networkReplyFinished(QNetworkReply *reply) override
    {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        if (status == 0) {
            on_failure(QStringLiteral("server dei token OAuth non raggiungibile: ")
                       + reply->errorString());
            return;
        }
        auto tokens = read_code_exchange_reply(status, body);
        if (const QString *why = std::get_if<QString>(&tokens)) {
            on_failure(*why);
            return;
        }
        Q_EMIT replyDataReceived(body);
        Q_EMIT tokensReceived(std::get<QVariantMap>(tokens));
    }
};

namespace {

// Every request of the flow with the given CAs (when there are any) and a
// time limit.
class TokenNetwork final : public QNetworkAccessManager {
public:
    TokenNetwork(QList<QSslCertificate> cas, int timeout_ms, QObject *parent)
        : QNetworkAccessManager(parent), cas_(std::move(cas)), timeout_ms_(timeout_ms)
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original,
                                 QIODevice *data) override
    {
        QNetworkRequest request(original);
        request.setTransferTimeout(timeout_ms_);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        if (!cas_.isEmpty()) {
            QSslConfiguration tls = request.sslConfiguration();
            tls.setCaCertificates(cas_);
            request.setSslConfiguration(tls);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    QList<QSslCertificate> cas_;
    int timeout_ms_;
};

constexpr int TOKEN_TIMEOUT_MS = 30000;
constexpr int PAGE_DRAIN_MS = 2000;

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

    auto *flow = new QOAuth2AuthorizationCodeFlow(this);
    flow_ = flow;
    flow->setNetworkAccessManager(new TokenNetwork(seams_.trusted_cas, TOKEN_TIMEOUT_MS, flow));
    flow->setAuthorizationUrl(to.authorization);
    flow->setAccessTokenUrl(to.token);
    flow->setScope(to.scope);
    flow->setClientIdentifier(login_.client_id.trimmed());
    if (!login_.client_secret.isEmpty())
        flow->setClientIdentifierSharedKey(login_.client_secret);
    flow->setState(new_sign_in_state());

    auto *handler = new LoopbackReplyHandler(flow);
    handler_ = handler;
    if (!handler->isListening()) {
        fail(QStringLiteral("impossibile ricevere la risposta dell'accesso su 127.0.0.1"));
        return;
    }
    handler->setCallbackText(SIGN_IN_DONE_PAGE);
    handler->on_failure = [this](const QString &why) { fail(why); };
    // Ours first: a redirect we refuse ends the sign-in before the flow
    // sees it (the flow itself passes over such a redirect).
    connect(handler, &QAbstractOAuthReplyHandler::callbackReceived, this,
            &BrowserSignIn::redirect_received);
    flow->setReplyHandler(handler);

    // PKCE: the challenge goes with the authorization request, the verifier
    // with the code, so that a code caught on the way is worth nothing.
    verifier_ = pkce_verifier();
    flow->setModifyParametersFunction(
        [verifier = verifier_, extras = to.authorization_extras](QAbstractOAuth::Stage stage,
                                                                 QMultiMap<QString, QVariant> *p) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                p->insert(QStringLiteral("code_challenge"), pkce_challenge(verifier));
                p->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
                for (const auto &[name, value] : extras)
                    p->insert(name, value);
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                p->insert(QStringLiteral("code_verifier"), verifier);
            }
        });
    connect(flow, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl &url) {
        const bool opened = seams_.open_browser ? seams_.open_browser(url)
                                                : QDesktopServices::openUrl(url);
        if (!opened)
            fail(QStringLiteral("impossibile aprire il browser di sistema"));
    });
    connect(flow, &QAbstractOAuth::granted, this, &BrowserSignIn::granted);

    deadline_ = new QTimer(flow);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("accesso non completato in tempo (la finestra del browser è "
                            "stata chiusa?): riprova con «Accedi…»"));
    });
    deadline_->start(seams_.timeout_ms);
    flow->grant();
}

void BrowserSignIn::redirect_received(const QVariantMap &params)
{
    if (!running_ || !flow_)
        return;
    if (const std::optional<QString> why = check_redirect(params, flow_->state())) {
        // The page goes to the browser right after this; Qt puts the text
        // into HTML as it is.
        handler_->setCallbackText(QStringLiteral("Accesso non riuscito: ") + why->toHtmlEscaped()
                                  + QStringLiteral(". Torna al programma."));
        fail(*why);
    }
}

void BrowserSignIn::granted()
{
    if (!running_ || !flow_)
        return;
    SignInResult r;
    r.refresh_token = flow_->refreshToken();
    r.account = account_of_id_token(
        flow_->extraTokens().value(QStringLiteral("id_token")).toString());
    if (r.refresh_token.isEmpty()) {
        fail(QStringLiteral("il provider non ha rilasciato un token di rinnovo"));
        return;
    }
    end();
    Q_EMIT signed_in(r);
}

void BrowserSignIn::fail(const QString &why)
{
    if (!running_)
        return;
    end();
    Q_EMIT failed(why);
}

void BrowserSignIn::cancel() { end(); }

void BrowserSignIn::end()
{
    running_ = false;
    verifier_.clear();
    if (handler_) {
        handler_->on_failure = nullptr;
        handler_->close();
        handler_->disconnect(this);
    }
    if (flow_) {
        flow_->disconnect(this);
        // It may be in one of its own signals now, and the page for the
        // browser may still be on its way out.
        QTimer::singleShot(PAGE_DRAIN_MS, flow_.data(), &QObject::deleteLater);
    }
    flow_ = nullptr;
    handler_ = nullptr;
    deadline_ = nullptr;
}

} // namespace orvalis
