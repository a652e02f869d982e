// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The browser's request to the sign-in's loopback listener, read as its
// bytes arrive, and what the listener answers. Anything on this machine may
// connect to that port (another tab, a page's favicon, a port scanner), so
// the request is outside input: only its head is read, at most
// REDIRECT_MAX_HEAD bytes of it, and only a GET of the redirect's path is
// taken for the redirect.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orvalis {

// The most of request line and headers that is read.
inline constexpr qsizetype REDIRECT_MAX_HEAD = 8 * 1024;

// The redirect's parameters that the sign-in looks at, percent-decoded once
// (in `error` and `error_description` a "+" is a space, as browsers send
// form words); text that is not UTF-8 holds U+FFFD.
struct RedirectParams {
    QString code;
    QString state;
    QString error;
    QString error_description;
    bool has_state = false; // "state" was there, maybe empty
    bool repeated = false; // one of the four came more than once

    bool operator==(const RedirectParams &) const = default;
};

struct RedirectRequest {
    enum class Kind {
        incomplete, // the head has not ended yet: read on
        too_large, // no end of the head within REDIRECT_MAX_HEAD bytes
        other, // anything but a GET of the redirect's path over HTTP/1.x
        redirect, // a GET of the redirect's path, with `params`
    };
    Kind kind = Kind::incomplete;
    RedirectParams params;
};

// What a connection sent so far, read against the redirect's path (the
// path of the redirect URI, "/"). The head ends at the first empty line
// (CR LF or LF line ends); what follows it is not looked at.
RedirectRequest read_redirect_request(QByteArrayView received, QByteArrayView path);

// The whole HTTP answer to the browser once the sign-in is over: a short
// static page saying it is complete or, given `failure`, that it is not and
// why (HTML-escaped). Nothing in it is fetched or run.
QByteArray redirect_answer(const QString &failure = {});

// The short answer to any other request.
QByteArray not_found_answer();

} // namespace orvalis
