// SPDX-License-Identifier: GPL-3.0-or-later

// The sign-in listener's reader on any bytes a connection to it could send,
// then the check of what it found and the page that tells the browser. The
// listener reads as bytes arrive, so every prefix of the input is read too:
// it must either wait for more or come to the same outcome as the whole. A
// redirect is only ever a GET of the path over HTTP/1.x within the head's
// limit, and nothing the input holds reaches the page unescaped.
#include "core/report/oauth_redirect.h"
#include "core/report/oauth_sign_in.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

namespace {

using Kind = RedirectRequest::Kind;

const QString STATE = QStringLiteral("fuzz-state_0123456789");

bool same_outcome(const RedirectRequest &a, const RedirectRequest &b)
{
    return a.kind == b.kind && a.params == b.params;
}

void check_message(const QString &why)
{
    FUZZ_CHECK(!why.isEmpty() && why.size() <= 500, "a refusal says why, briefly");
    for (const QChar c : why)
        FUZZ_CHECK(c.category() != QChar::Other_Control, "a refusal is one line of text");
    // The page escapes the message: no markup of the input's survives.
    const QByteArray page = redirect_answer(why);
    const qsizetype at = page.indexOf("<p>");
    const qsizetype to = page.indexOf("</p>", at);
    FUZZ_CHECK(at > 0 && to > at, "the page holds its one paragraph");
    const QByteArray text = page.mid(at + 3, to - at - 3);
    FUZZ_CHECK(!text.contains('<') && !text.contains('>') && !text.contains('"'),
               "the message is HTML-escaped");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = bytes_of(data, size);
    const RedirectRequest whole = read_redirect_request(input, "/");
    const qsizetype crlf = input.indexOf("\r\n\r\n");
    const qsizetype lf = input.indexOf("\n\n");
    const qsizetype end = crlf < 0 ? (lf < 0 ? -1 : lf + 2)
                                   : (lf < 0 ? crlf + 4 : qMin(crlf + 4, lf + 2));
    switch (whole.kind) {
    case Kind::incomplete:
        FUZZ_CHECK(input.size() < REDIRECT_MAX_HEAD && end < 0,
                   "it waits only for a head that may still end within the limit");
        break;
    case Kind::too_large:
        FUZZ_CHECK(input.size() >= REDIRECT_MAX_HEAD && (end < 0 || end > REDIRECT_MAX_HEAD),
                   "too large only past the limit");
        break;
    case Kind::other:
        FUZZ_CHECK(end > 0 && end <= REDIRECT_MAX_HEAD, "a request is judged on a whole head");
        break;
    case Kind::redirect: {
        FUZZ_CHECK(end > 0 && end <= REDIRECT_MAX_HEAD, "a request is judged on a whole head");
        FUZZ_CHECK(input.startsWith("GET /")
                       && (input.startsWith("GET / ") || input.startsWith("GET /?")
                           || input.startsWith("GET /#")),
                   "a redirect is a GET of the path");
        const QByteArray line = input.left(input.indexOf('\n'));
        FUZZ_CHECK(line.contains(" HTTP/1.1") || line.contains(" HTTP/1.0"),
                   "a redirect is HTTP/1.x");
        const RedirectParams &p = whole.params;
        const std::optional<QString> why = check_redirect(p, STATE);
        if (why)
            check_message(*why);
        else
            FUZZ_CHECK(!p.repeated && p.has_state && p.state == STATE && !p.code.isEmpty(),
                       "only a code with the state sent is accepted");
        FUZZ_CHECK(check_redirect(p, QString()).has_value(),
                   "a sign-in without a state accepts nothing");
        break;
    }
    }
    // Prefixes ending at each line end, and a few cut inside lines.
    for (qsizetype cut = 0; cut < input.size(); ++cut) {
        if (input.at(cut) != '\n' && cut % 97 != 0)
            continue;
        const RedirectRequest part = read_redirect_request(input.left(cut + 1), "/");
        FUZZ_CHECK(part.kind == Kind::incomplete || same_outcome(part, whole),
                   "reading as the bytes arrive comes to the same outcome");
        if (part.kind != Kind::incomplete)
            break;
    }
    return 0;
}
