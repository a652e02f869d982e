// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/oauth_redirect.h"

#include <QUrl>

#include "core/report/oauth_sign_in.h"

namespace orvalis {

namespace {

// Where the head ends (the index just past its empty line), or -1.
qsizetype head_end(QByteArrayView b)
{
    // "\r\n\r\n" does not contain "\n\n", so the two searches never report the same empty line.
    const qsizetype crlf = b.indexOf("\r\n\r\n");
    const qsizetype lf = b.indexOf("\n\n");
    if (crlf < 0 && lf < 0)
        return -1;
    // The earlier empty line wins: in a head ended by "\n\n", a later "\r\n\r\n" belongs to what
    // follows it. The 4 and the 2 step over the separator itself.
    if (lf < 0 || (crlf >= 0 && crlf < lf))
        return crlf + 4;
    return lf + 2;
}

QString decoded(QByteArrayView v, bool plus_is_space)
{
    QByteArray raw = v.toByteArray();
    // This must come before the percent-decoding, or an escaped plus would turn into a space too:
    // "a+b%2Bc" has to give "a b+c".
    if (plus_is_space)
        raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// The query is cut at "&" before anything is decoded, so a "%26" inside a value stays in that
// value. Unknown names are skipped.
RedirectParams params_of(QByteArrayView query)
{
    RedirectParams p;
    bool seen_code = false, seen_state = false, seen_error = false, seen_description = false;
    // The first value stays and a second one only sets `repeated`, so whoever uses the parameters
    // has to look at that flag.
    const auto take = [&p](bool &seen, QString &into, QByteArrayView value, bool words) {
        if (seen) {
            p.repeated = true;
            return;
        }
        seen = true;
        into = decoded(value, words);
    };
    const QList<QByteArray> pairs = query.toByteArray().split('&');
    for (const QByteArray &pair : pairs) {
        // Only the first "=" divides, so "code=ab==" gives "ab==". A pair without "=" counts as
        // present with an empty value. The name is decoded as well, so "c%6Fde" is "code" and
        // counts as a repeat of it.
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = QByteArray::fromPercentEncoding(eq < 0 ? pair : pair.first(eq));
        const QByteArrayView value = eq < 0 ? QByteArrayView()
                                            : QByteArrayView(pair).sliced(eq + 1);
        if (name == "code")
            take(seen_code, p.code, value, false);
        else if (name == "state")
            take(seen_state, p.state, value, false);
        else if (name == "error")
            take(seen_error, p.error, value, true);
        else if (name == "error_description")
            take(seen_description, p.error_description, value, true);
    }
    p.has_state = seen_state;
    return p;
}

// Content-Length counts bytes, so `body` must already be encoded. `status` and `type` enter the
// header as they are and must not contain line breaks.
QByteArray answer(const QByteArray &status, const QByteArray &type, const QByteArray &body)
{
    // No caching, no referrer (the address held the code), nothing loaded.
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type
           + "\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer"
             "\r\nContent-Security-Policy: default-src 'none'"
             "\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n"
           + body;
}

} // namespace

// Nothing is kept between calls: `received` has to hold everything since the connection's first
// byte, not just the latest piece.
RedirectRequest read_redirect_request(QByteArrayView received, QByteArrayView path)
{
    RedirectRequest r;
    // The limit is applied before the search, so a head of exactly 8192 bytes is still accepted,
    // however much follows it.
    const qsizetype end = head_end(received.first(qMin(received.size(), REDIRECT_MAX_HEAD)));
    if (end < 0) {
        if (received.size() >= REDIRECT_MAX_HEAD)
            r.kind = RedirectRequest::Kind::too_large;
        return r;
    }
    // From here each early return means "other"; the kind becomes "redirect" only after every test
    // has passed.
    r.kind = RedirectRequest::Kind::other;
    QByteArrayView line = received.first(end);
    // A head that was found ends in "\n", so this search cannot come back with -1.
    line = line.first(line.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    // "GET <target> HTTP/1.x", one space between each.
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : line.lastIndexOf(' ');
    // With a single space, as in "GET /", both indexes are equal and the line is refused. Methods
    // are case-sensitive, so "get" fails too.
    if (sp1 < 0 || sp2 <= sp1 || line.first(sp1) != "GET")
        return r;
    const QByteArrayView version = line.sliced(sp2 + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return r;
    QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
    if (target.contains(' '))
        return r;
    // The fragment goes first, so that "/?code=a#b" gives the code "a".
    if (const qsizetype hash = target.indexOf('#'); hash >= 0)
        target = target.first(hash);
    const qsizetype q = target.indexOf('?');
    if ((q < 0 ? target : target.first(q)) != path)
        return r;
    r.kind = RedirectRequest::Kind::redirect;
    r.params = params_of(q < 0 ? QByteArrayView() : target.sliced(q + 1));
    return r;
}

// The status is 200 for a failure too; only the page's text tells the two apart.
QByteArray redirect_answer(const QString &failure)
{
    const QString text = failure.isEmpty()
                             ? SIGN_IN_DONE_PAGE
                             : QStringLiteral("Accesso non riuscito: ") + failure.toHtmlEscaped()
                                   + QStringLiteral(". Torna al programma.");
    const QByteArray body = "<!DOCTYPE html>\n<html lang=\"it\"><head><meta charset=\"utf-8\">"
                            "<title>Orvalis</title></head>\n<body><p>"
                            + text.toUtf8() + "</p></body></html>\n";
    return answer("200 OK", "text/html; charset=utf-8", body);
}

QByteArray not_found_answer()
{
    return answer("404 Not Found", "text/plain; charset=utf-8", "not found\n");
}

} // namespace orvalis
