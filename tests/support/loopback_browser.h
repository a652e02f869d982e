// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A browser for the sign-in tests: it fetches the authorization URL from the
// test's authorization server, follows the redirect to the program's
// loopback address by hand (https to http, which Qt's own redirects refuse)
// and keeps the page the program answers. Everything stays on 127.0.0.1.
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvalis::testing {

struct BrowserVisit {
    QList<QUrl> opened; // every URL the program asked to open
    QByteArray page; // what the program answered after the redirect
    QString failure; // why the visit went wrong, when it did
    bool done = false;
};

// An open_browser seam that visits as described above, reporting into
// `visit`, trusting `cas` for https (none: the system's store). `follow`
// false: the user closed the browser before signing in. The function holds
// the browser's network: keep it until the visit is done.
inline std::function<bool(const QUrl &)> loopback_browser(std::shared_ptr<BrowserVisit> visit,
                                                          QList<QSslCertificate> cas,
                                                          bool follow = true)
{
    auto net = std::make_shared<QNetworkAccessManager>();
    return [visit, cas, follow, net](const QUrl &url) {
        visit->opened << url;
        if (!follow)
            return true;
        if (url.host() != QLatin1String("127.0.0.1")) {
            visit->failure = QStringLiteral("not a loopback URL: ") + url.toString();
            visit->done = true;
            return true;
        }
        QNetworkRequest req(url);
        if (!cas.isEmpty()) { // else the system's store
            QSslConfiguration tls = req.sslConfiguration();
            tls.setCaCertificates(cas);
            req.setSslConfiguration(tls);
        }
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *first = net->get(req);
        QObject::connect(first, &QNetworkReply::finished, first, [visit, first, net] {
            first->deleteLater();
            const QUrl to = first->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (to.isEmpty() || to.host() != QLatin1String("127.0.0.1")) {
                visit->failure = QStringLiteral("no redirect to 127.0.0.1: ")
                                 + QString::fromUtf8(first->readAll());
                visit->done = true;
                return;
            }
            QNetworkReply *second = net->get(QNetworkRequest(first->url().resolved(to)));
            QObject::connect(second, &QNetworkReply::finished, second, [visit, second] {
                second->deleteLater();
                visit->page = second->readAll();
                if (second->error() != QNetworkReply::NoError)
                    visit->failure = second->errorString();
                visit->done = true;
            });
        });
        return true;
    };
}

} // namespace orvalis::testing
