// SPDX-License-Identifier: GPL-3.0-or-later

// The sign-in's loopback listener: the reader of the redirect request, the
// authorization address and the code's form, then the listener itself,
// spoken to with raw connections from this process (a favicon, a port
// scanner, a head too large, a connection that says nothing, the redirect
// with a wrong state or an error) and with a token endpoint that never
// answers or is not there. Nothing here leaves 127.0.0.1 or starts a
// program, so it runs under every sanitizer and under Wine.
#include <QtTest>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include "core/report/browser_sign_in.h"
#include "core/report/oauth_redirect.h"
#include "core/report/oauth_sign_in.h"

using namespace orvalis;

namespace {

using Kind = RedirectRequest::Kind;

// A connection to the listener that sends `request` and keeps whatever
// comes back until the listener closes it.
struct RawClient {
    // The socket lives in this process beside the listener it talks to, so neither side moves
    // until the test runs the event loop, which the QTRY_ macros do while they wait.
    QTcpSocket socket;
    QByteArray received;
    // Set by an orderly disconnect and by a socket error alike, so a wait on it also ends when the
    // system resets or refuses the connection. It does not tell which of these happened.
    bool closed = false;

    // Returns before the connection is made. The request is written at once and Qt keeps it
    // buffered until the socket connects; an empty request leaves a connection that says nothing,
    // which the timeout and connection limit tests rely on.
    RawClient(quint16 port, const QByteArray &request)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] {
            // Bytes that arrive together with the close may not have been collected by readyRead
            // yet, and the tests look at the whole answer once `closed` is true.
            if (socket.bytesAvailable() > 0)
                received += socket.readAll();
            closed = true;
        });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!request.isEmpty())
            socket.write(request);
    }
};

// The target goes into the request line as it is, so a caller must percent-encode it. The blank
// line at the end makes the head complete, which lets the listener decide at once.
QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
}

// A login of "Altro" whose token endpoint is `token_port` on 127.0.0.1.
OAuthLogin login(quint16 token_port = 1)
{
    // The default token port is for sign-ins that end before the code exchange; tests that reach
    // the exchange pass a port of their own.
    OAuthLogin l;
    l.provider = OAUTH_OTHER;
    l.client_id = QStringLiteral("client-1");
    // Nothing connects to this address: the tests only read the query that the sign-in adds to it.
    l.auth_url = QStringLiteral("https://127.0.0.1:1/authorize");
    l.token_url = QStringLiteral("https://127.0.0.1:%1/token").arg(token_port);
    l.scope = QStringLiteral("smtp offline_access");
    return l;
}

// A sign-in under way whose browser only notes the address: the test plays
// the browser itself.
struct Running {
    // Filled by the seam while start() runs, so the port and the state can be read as soon as the
    // constructor returns. It keeps its value after the sign-in ends, which is why port() still
    // works once the listener is gone.
    QUrl opened;
    std::unique_ptr<BrowserSignIn> flow;
    // Declared after `flow` so that they are destroyed before the object they watch.
    std::unique_ptr<QSignalSpy> signed_in, failed;

    // Takes the seams by value and replaces only open_browser, so a test can still set others,
    // such as request_timeout_ms. The spies are attached before start(), or a signal emitted
    // during that call would be missed. The seam holds `this`, so the object must stay where it
    // was built.
    explicit Running(BrowserSignInSeams seams = {}, const OAuthLogin &l = login())
    {
        seams.open_browser = [this](const QUrl &url) {
            opened = url;
            // Returning true tells the sign-in that a browser was opened; without one it emits
            // browser_not_opened, as no_browser_shows_the_address_and_waits checks.
            return true;
        };
        flow = std::make_unique<BrowserSignIn>(l, seams);
        signed_in = std::make_unique<QSignalSpy>(flow.get(), &BrowserSignIn::signed_in);
        failed = std::make_unique<QSignalSpy>(flow.get(), &BrowserSignIn::failed);
        flow->start();
    }
    QString param(const char *name) const
    {
        return QUrlQuery(opened).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    }
    quint16 port() const { return quint16(QUrl(param("redirect_uri")).port()); }
    QByteArray state() const { return param("state").toUtf8(); }
    // The text of the first failure, or an empty string when there was none. Tests that expect no
    // failure look at the spy itself, since an empty message would look the same here.
    QString failure() const
    {
        return failed->isEmpty() ? QString() : failed->at(0).at(0).toString();
    }
};

// Connects without running the event loop, so the listener gets no chance to close in the
// meantime: the port must already be shut when this is called. While a socket still listens, the
// system completes the connection by itself and the result is false.
bool port_closed(quint16 port)
{
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    return !late.waitForConnected(2000);
}

} // namespace

// The tests with a _data slot feed rows to the functions that need no network; the others build a
// sign-in of their own with its own port, so no test depends on another having run.
class TestOAuthRedirect : public QObject {
    Q_OBJECT
private slots:
    void reads_requests_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("params"); // code, state, error, description
        QTest::addColumn<QString>("flags"); // s: has state, r: repeated
        // Expected for every request that is not the redirect, even when its query carries a code
        // and a state: the parameters of such a request must not leak into the result.
        const QStringList none{"", "", "", ""};
        QTest::newRow("code and state") << get("/?code=c-1&state=st4te_-x") << int(Kind::redirect)
                                        << QStringList{"c-1", "st4te_-x", "", ""} << "s";
        // Names are decoded before they are compared, so st%61te is state. In the code %2F becomes
        // a slash while the plus stays, giving c/1+2; turning it into a space would spoil a code
        // that contains one.
        QTest::newRow("percent-encoded, '+' kept in a code, a name encoded")
            << get("/?code=c%2F1+2&st%61te=st4te%5F-x") << int(Kind::redirect)
            << QStringList{"c/1+2", "st4te_-x", "", ""} << "s";
        // Here the plus is a space, unlike in a code: The+user%20declined becomes "The user
        // declined".
        QTest::newRow("the provider's error, '+' a space")
            << get("/?error=access_denied&error_description=The+user%20declined&state=s")
            << int(Kind::redirect) << QStringList{"", "s", "access_denied", "The user declined"}
            << "s";
        QTest::newRow("no parameters") << get("/") << int(Kind::redirect) << none << "";
        // Presence is kept apart from the value, so state= sets has_state although the value is
        // empty, the same value as when the parameter is absent.
        QTest::newRow("an empty state")
            << get("/?code=c&state=") << int(Kind::redirect) << QStringList{"c", "", "", ""} << "s";
        // The first value is kept and the repetition is flagged; check_redirect refuses on that
        // flag rather than choosing between the two.
        QTest::newRow("a state given twice")
            << get("/?code=c&state=a&state=b") << int(Kind::redirect)
            << QStringList{"c", "a", "", ""} << "sr";
        // Names must match whole: session_state ends in "state" but must neither fill the state
        // nor count as a repetition of it.
        QTest::newRow("other parameters left alone")
            << get("/?session_state=x&code=c&iss=https%3A%2F%2Fidp&state=s") << int(Kind::redirect)
            << QStringList{"c", "s", "", ""} << "s";
        QTest::newRow("HTTP/1.0 with bare line feeds")
            << QByteArray("GET /?code=c&state=s HTTP/1.0\n\n") << int(Kind::redirect)
            << QStringList{"c", "s", "", ""} << "s";
        QTest::newRow("a favicon") << get("/favicon.ico") << int(Kind::other) << none << "";
        // The path has to equal the one given to the reader, here "/", whatever the query says.
        QTest::newRow("another path with the parameters")
            << get("/cb?code=c&state=s") << int(Kind::other) << none << "";
        QTest::newRow("a POST") << QByteArray(
            "POST /?code=c&state=s HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                                << int(Kind::other) << none << "";
        QTest::newRow("lower-case method")
            << QByteArray("get / HTTP/1.1\r\n\r\n") << int(Kind::other) << none << "";
        QTest::newRow("HTTP/2 preface")
            << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << int(Kind::other) << none << "";
        QTest::newRow("absolute form")
            << get("http://127.0.0.1:80/?code=c&state=s") << int(Kind::other) << none << "";
        // The unencoded space splits the request line into four parts instead of three, so it is
        // refused rather than read as the code "a".
        QTest::newRow("a space in the target")
            << QByteArray("GET /?code=a b&state=s HTTP/1.1\r\n\r\n") << int(Kind::other) << none
            << "";
        QTest::newRow("no version")
            << QByteArray("GET /?code=c\r\n\r\n") << int(Kind::other) << none << "";
        // The request line alone would be enough to read the parameters, but nothing is decided
        // before the blank line that ends the head.
        QTest::newRow("head not ended")
            << QByteArray("GET /?code=c&state=s HTTP/1.1\r\nHost: x\r\n") << int(Kind::incomplete)
            << none << "";
        QTest::newRow("nothing yet") << QByteArray() << int(Kind::incomplete) << none << "";
        // The padding makes the head an exact size: this line, the filler and the four bytes of
        // the closing blank line add up to REDIRECT_MAX_HEAD. The next row subtracts 3 instead of
        // 4 and so lands one byte over.
        const QByteArray line = "GET /?code=c&state=s HTTP/1.1\r\nX-Pad: ";
        QTest::newRow("a head of exactly the limit")
            << line + QByteArray(REDIRECT_MAX_HEAD - line.size() - 4, 'a') + "\r\n\r\n"
            << int(Kind::redirect) << QStringList{"c", "s", "", ""} << "s";
        QTest::newRow("a head one byte over the limit")
            << line + QByteArray(REDIRECT_MAX_HEAD - line.size() - 3, 'a') + "\r\n\r\n"
            << int(Kind::too_large) << none << "";
        // At the limit with no end in sight the answer is already too_large, not incomplete: any
        // ending still to come would push the head past the limit, so waiting for more is
        // pointless.
        QTest::newRow("the limit reached without an end")
            << QByteArray(REDIRECT_MAX_HEAD, 'G') << int(Kind::too_large) << none << "";
    }
    void reads_requests()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, kind);
        QFETCH(QStringList, params);
        QFETCH(QString, flags);
        // The second argument is the path on which the redirect is expected.
        const RedirectRequest r = read_redirect_request(received, "/");
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.params.code, params[0]);
        QCOMPARE(r.params.state, params[1]);
        QCOMPARE(r.params.error, params[2]);
        QCOMPARE(r.params.error_description, params[3]);
        QCOMPARE(r.params.has_state, flags.contains('s'));
        QCOMPARE(r.params.repeated, flags.contains('r'));
        // Whatever follows the head changes nothing.
        if (kind != int(Kind::incomplete) && kind != int(Kind::too_large)) {
            // Bytes after a complete head must not alter the result. The incomplete and too large
            // rows are left out because there the added bytes would count as part of the head
            // itself.
            const RedirectRequest more = read_redirect_request(received + "GET /x HTTP/1.1", "/");
            QCOMPARE(int(more.kind), kind);
            QCOMPARE(more.params, r.params);
        }
    }

    void checks_redirects_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("failure"); // empty: accepted
        // The rows are checked against the sent state st4te_-x, which checks_redirects passes in.
        QTest::newRow("code and the state sent")
            << QByteArray("code=c-1&state=st4te_-x") << QString();
        QTest::newRow("state percent-encoded as sent")
            << QByteArray("code=c%2F1&state=st4te%5F-x") << QString();
        QTest::newRow("another state")
            << QByteArray("code=c-1&state=forged")
            << "risposta di accesso non valida (state diverso da quello inviato)";
        // One character short of the sent state: a comparison that stopped at the shorter length
        // would accept it.
        QTest::newRow("a state that only begins the same")
            << QByteArray("code=c-1&state=st4te_-")
            << "risposta di accesso non valida (state diverso da quello inviato)";
        // The missing state gets the same message as a wrong one. Checked against an empty sent
        // state, as checks_redirects also does, this row would compare two empty values, and it
        // must still be refused.
        QTest::newRow("no state") << QByteArray("code=c-1")
                                  << "risposta di accesso non valida (state diverso da quello "
                                     "inviato)";
        QTest::newRow("no code") << QByteArray("state=st4te_-x")
                                 << "risposta di accesso senza codice di autorizzazione";
        // The state is right, so it is the repetition alone that gets this redirect refused.
        QTest::newRow("two codes") << QByteArray("code=a&code=b&state=st4te_-x")
                                   << "risposta di accesso non valida (parametro ripetuto)";
        // The error is reported before the state is looked at, so the user sees the provider's
        // reason even when the state does not match.
        QTest::newRow("the provider's error, whatever the state")
            << QByteArray("error=access_denied&error_description=The+user%20declined&state=forged")
            << "accesso rifiutato dal provider (access_denied: The user declined)";
        QTest::newRow("an error without description")
            << QByteArray("error=invalid_scope&state=st4te_-x")
            << "accesso rifiutato dal provider (invalid_scope)";
        // The carriage return and the line feed each become a space, hence the two spaces before
        // "more". The markup stays as it is because the message is plain text; escaping belongs to
        // redirect_answer, which builds the HTML.
        QTest::newRow("line breaks and markup in the description, as plain text on one line")
            << QByteArray("error=x&error_description=%3Cb%3Eno%3C%2Fb%3E%0D%0Amore&state=s")
            << "accesso rifiutato dal provider (x: <b>no</b>  more)";
        // Of 300 characters the first 200 are kept and an ellipsis marks the cut. This row has no
        // state at all, which again does not hide the error.
        QTest::newRow("a long description cut short")
            << "error=x&error_description=" + QByteArray(300, 'd')
            << "accesso rifiutato dal provider (x: " + QString(200, 'd') + "\u2026)";
    }
    void checks_redirects()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, failure);
        // The query passes through the real reader first, so these rows also depend on its
        // decoding and its flag for repeated parameters.
        const RedirectParams p = read_redirect_request(get("/?" + query), "/").params;
        // check_redirect returns a message only when it refuses; an accepted redirect has no value
        // and becomes the empty string the rows use for success.
        QCOMPARE(check_redirect(p, QStringLiteral("st4te_-x")).value_or(QString()), failure);
        // A sign-in without a state accepts nothing.
        QVERIFY(check_redirect(p, QString()).has_value());
    }

    void same_secret_compares_whole_values()
    {
        QVERIFY(same_secret("abc", "abc"));
        // Two empty values are equal here, so the refusal of a sign-in without a state cannot come
        // from this comparison; check_redirect has to make it separately.
        QVERIFY(same_secret("", ""));
        QVERIFY(!same_secret("abc", "abd"));
        QVERIFY(!same_secret("abc", "ab"));
        QVERIFY(!same_secret("ab", "abc"));
        // The explicit length matters: built from the literal alone, both arrays would end at the
        // zero byte, hold just "a" and compare equal.
        QVERIFY(!same_secret(QByteArray("a\0c", 3), QByteArray("a\0d", 3)));
    }

    void the_pages_answered()
    {
        // Without an argument the answer is the success page; with a message it is the failure
        // page.
        const QByteArray done = redirect_answer();
        QVERIFY(done.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(done.contains("Content-Type: text/html; charset=utf-8\r\n"));
        QVERIFY(done.contains("Cache-Control: no-store\r\n"));
        QVERIFY(done.contains("Referrer-Policy: no-referrer\r\n"));
        QVERIFY(done.contains(SIGN_IN_DONE_PAGE.toUtf8()));
        // The search finds the start of the blank line, so four bytes are skipped to reach the
        // body. Content-Length counts bytes, so the check is made on the encoded answer and not on
        // the page's characters.
        const qsizetype body = done.indexOf("\r\n\r\n") + 4;
        QVERIFY(
            done.contains("Content-Length: " + QByteArray::number(done.size() - body) + "\r\n"));

        // The message can hold text taken from the redirect's query, so markup, quotes and
        // ampersands must come out escaped or the browser would interpret them.
        const QByteArray refused = redirect_answer(
            QStringLiteral("<script>alert(\"x\")</script> & co"));
        QVERIFY2(refused.contains("Accesso non riuscito: &lt;script&gt;alert(&quot;x&quot;)"
                                  "&lt;/script&gt; &amp; co. Torna al programma."),
                 refused.constData());
        QVERIFY(!refused.contains("<script"));
        QVERIFY(!refused.contains(SIGN_IN_DONE_PAGE.toUtf8()));
        QVERIFY(not_found_answer().startsWith("HTTP/1.1 404 Not Found\r\n"));
        QVERIFY(not_found_answer().size() < 400);
    }

    void the_authorization_address()
    {
        OAuthEndpoints to;
        // The endpoint brings a query of its own. It must survive beside the added parameters, and
        // its %26 must stay encoded: decoded too early, a%26b would split into tenant=a and a
        // stray b.
        to.authorization = QUrl(QStringLiteral("https://idp.example/authorize?tenant=a%26b"));
        to.token = QUrl(QStringLiteral("https://idp.example/token"));
        // Slashes, a space and a plus in one value, because each is treated differently by URL and
        // form encoders.
        to.scope = QStringLiteral("https://mail.example/ offline_access a+b");
        to.authorization_extras = {{QStringLiteral("prompt"), QStringLiteral("consent")}};
        // The ampersand in the client id would start a parameter named x if it were not encoded;
        // the check for zero occurrences of x below catches that.
        const QUrl url = authorization_url(to, QStringLiteral("id&x=1"),
                                           QStringLiteral("http://127.0.0.1:4711/"),
                                           QStringLiteral("st4te"), "ch4llenge");
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), QStringLiteral("idp.example"));
        QCOMPARE(url.path(), QStringLiteral("/authorize"));
        const QUrlQuery q(url);
        // Gives the value only when the parameter occurs exactly once. Otherwise it returns the
        // count as text, for example "<0 times>", so a missing or doubled parameter fails with a
        // readable message.
        const auto value = [&q](const char *name) {
            const QStringList all = q.allQueryItemValues(QLatin1String(name), QUrl::FullyDecoded);
            return all.size() == 1 ? all[0] : QStringLiteral("<%1 times>").arg(all.size());
        };
        QCOMPARE(value("tenant"), QStringLiteral("a&b"));
        QCOMPARE(value("response_type"), QStringLiteral("code"));
        QCOMPARE(value("client_id"), QStringLiteral("id&x=1"));
        QCOMPARE(value("x"), QStringLiteral("<0 times>"));
        QCOMPARE(value("redirect_uri"), QStringLiteral("http://127.0.0.1:4711/"));
        QCOMPARE(value("scope"), to.scope);
        QCOMPARE(value("state"), QStringLiteral("st4te"));
        QCOMPARE(value("code_challenge"), QStringLiteral("ch4llenge"));
        QCOMPARE(value("code_challenge_method"), QStringLiteral("S256"));
        QCOMPARE(value("prompt"), QStringLiteral("consent"));
        // As a form reader takes it: "+" stays a plus, the space a space.
        QVERIFY2(url.toEncoded().contains(
                     "scope=https%3A%2F%2Fmail.example%2F%20offline_access%20a%2Bb"),
                 url.toEncoded().constData());
    }

    void the_code_exchange_form()
    {
        // The whole body is compared, so an empty secret must leave client_secret out altogether
        // rather than send it empty. The plus in the code becomes %2B, since a form reader would
        // take a bare one for a space.
        QCOMPARE(code_exchange_body(QStringLiteral("c/1+2"), QStringLiteral("http://127.0.0.1:9/"),
                                    QStringLiteral("client-1"), QString(), "v3rifier"),
                 QByteArray("grant_type=authorization_code&code=c%2F1%2B2"
                            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2F&client_id=client-1"
                            "&code_verifier=v3rifier"));
        QVERIFY(code_exchange_body("c", "r", "i", QStringLiteral("s&1"), "v")
                    .endsWith("&client_secret=s%261"));
    }

    // The listener on 127.0.0.1 answers what is not the redirect with a
    // short 404 and waits on; the redirect with another state ends the
    // sign-in, is told in the browser, and closes the port.
    void other_requests_get_a_404_and_the_listener_waits()
    {
        Running r;
        QVERIFY(r.flow->running());
        QCOMPARE(QUrl(r.param("redirect_uri")).host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(r.param("redirect_uri"), QStringLiteral("http://127.0.0.1:%1/").arg(r.port()));
        // address() is what a user would be shown for opening by hand, so it must be the very
        // address given to the browser.
        QCOMPARE(r.flow->address(), r.opened);
        // At six bits a character, 128 bits need 22 characters, 128 / 6 rounded up.
        QCOMPARE(r.state().size(), 22); // 128 bits
        // The POST and the oversized request carry the right state, so only the method and the
        // size can be the reason to turn them away. The third request is not HTTP but ends with a
        // blank line, so it is judged at once instead of being held until the time limit.
        const QByteArray others[] = {
            get("/favicon.ico"),
            QByteArray("POST /?code=c&state=" + r.state()
                       + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n"),
            QByteArray::fromHex("1603010005") + "hello\r\n\r\n",
            "GET /?code=c&state=" + r.state()
                + " HTTP/1.1\r\nX: " + QByteArray(REDIRECT_MAX_HEAD, 'a') + "\r\n\r\n",
        };
        for (const QByteArray &request : others) {
            // Each request has its own connection, and each must leave the sign-in running for the
            // next one.
            RawClient c(r.port(), request);
            QTRY_VERIFY_WITH_TIMEOUT(c.closed, 10000);
            // The rest of a head too large is never read: the system may
            // reset that connection before the client reads the answer.
            if (request.size() < REDIRECT_MAX_HEAD)
                QVERIFY2(c.received.startsWith("HTTP/1.1 404 Not Found\r\n"),
                         c.received.constData());
            QVERIFY(r.flow->running());
        }
        QVERIFY(r.failed->isEmpty() && r.signed_in->isEmpty());

        // This one is a well-formed redirect, so unlike the requests above it uses up the sign-in:
        // the outcome is final even though the state was wrong.
        RawClient forged(r.port(), get("/?code=c-1&state=forged"));
        QTRY_VERIFY_WITH_TIMEOUT(forged.closed, 10000);
        const QString why = QStringLiteral(
            "risposta di accesso non valida (state diverso da quello "
            "inviato)");
        QCOMPARE(r.failure(), why);
        QVERIFY(r.signed_in->isEmpty());
        QVERIFY(!r.flow->running());
        // The page is checked as well as the signal, because the person signing in is looking at
        // the browser at that moment.
        QVERIFY2(forged.received.contains(why.toUtf8()), forged.received.constData());
        QVERIFY(port_closed(r.port()));
    }

    void an_error_redirect_is_told_as_plain_text()
    {
        Running r;
        RawClient c(
            r.port(),
            get("/?error=access_denied&error_description=%3Ci%3Eno%3C%2Fi%3E&state=" + r.state()));
        QTRY_VERIFY_WITH_TIMEOUT(c.closed, 10000);
        // The signal carries the provider's text unescaped for display as plain text, while the
        // page below has the same text escaped for HTML.
        QCOMPARE(r.failure(),
                 QStringLiteral("accesso rifiutato dal provider (access_denied: <i>no</i>)"));
        QVERIFY2(c.received.contains("access_denied: &lt;i&gt;no&lt;/i&gt;)"),
                 c.received.constData());
    }

    // A connection has request_timeout_ms to send its head: one that says
    // nothing, or not all of it, is closed, and the sign-in goes on.
    void a_silent_connection_is_closed_at_its_limit()
    {
        BrowserSignInSeams seams;
        // A short limit keeps the test quick. Running keeps this value and overrides only the
        // browser seam.
        seams.request_timeout_ms = 300;
        Running r(seams);
        QElapsedTimer t;
        // Started before either client connects, so the measured time cannot be shorter than the
        // limit that applies to them.
        t.start();
        RawClient silent(r.port(), {});
        // Carries the right state but lacks the blank line, so it shows that a valid request line
        // alone does not end the sign-in or stop the clock.
        RawClient partial(r.port(), "GET /?code=c&state=" + r.state() + " HTTP/1.1\r\nHost: x\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(silent.closed && partial.closed, 10000);
        // The 50 ms below the limit of 300 leave room for timers that fire slightly early, while
        // still catching a listener that closes at once.
        QVERIFY(t.elapsed() >= 250);
        // A connection that times out is dropped without any answer, not even the 404.
        QVERIFY(silent.received.isEmpty() && partial.received.isEmpty());
        QVERIFY(r.flow->running());
        // The port is still open for the browser.
        RawClient late(r.port(), get("/robots.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(late.closed, 10000);
        QVERIFY(late.received.startsWith("HTTP/1.1 404"));
    }

    void more_connections_than_the_limit_are_closed_at_once()
    {
        Running r;
        // Held by pointer because a RawClient's signal handlers point back at it and its socket
        // cannot be moved, whereas the vector moves its elements as it grows.
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < SIGN_IN_MAX_CONNECTIONS; ++i) {
            idle.push_back(std::make_unique<RawClient>(r.port(), QByteArray()));
            // Waiting for each connection before opening the next fills the places in order, so
            // the later client is the one beyond the limit.
            QTRY_VERIFY(idle.back()->socket.state() == QAbstractSocket::ConnectedState);
        }
        // Sends a complete request for the redirect's path. Had it been read, the missing state
        // would have ended the sign-in, so the checks below show it was closed unread.
        RawClient one_more(r.port(), get("/"));
        QTRY_VERIFY_WITH_TIMEOUT(one_more.closed, 10000);
        QVERIFY(one_more.received.isEmpty());
        QVERIFY(r.flow->running());
        // The newcomer is the one turned away; connections already held are not dropped to make
        // room for it.
        for (const auto &c : idle)
            QVERIFY(!c->closed);
    }

    // Past the state check the code goes to the token endpoint, and the
    // browser's connection waits for the outcome: here an endpoint that
    // takes the connection and never answers, until the user gives up.
    void the_browser_waits_for_the_code_exchange()
    {
        QTcpServer silent;
        // Port 0 lets the system pick a free one. The server never takes its pending connections,
        // so the sign-in's request stays without a reply.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        Running r({}, login(silent.serverPort()));
        RawClient browser(r.port(), get("/?code=c-1&state=" + r.state()));
        // The wait must come first: a pending connection is the proof that the state check passed
        // and the exchange has begun.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 60000);
        // The listener closed at the redirect; the browser is held.
        QVERIFY(port_closed(r.port()));
        QVERIFY(!browser.closed);
        QVERIFY(r.flow->running());
        // Cancelling sends no signal, but the held browser still has to get a page, or it would go
        // on loading.
        r.flow->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(browser.closed, 10000);
        QVERIFY(r.failed->isEmpty() && r.signed_in->isEmpty());
        QVERIFY2(
            browser.received.contains("Accesso non riuscito: accesso annullato nel programma."),
            browser.received.constData());
    }

    void a_token_endpoint_not_there()
    {
        // The server is opened only to learn a port number and is closed at the end of the block,
        // so that nothing listens there when the exchange connects.
        quint16 port = 0;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            port = s.serverPort();
        }
        Running r({}, login(port));
        RawClient browser(r.port(), get("/?code=c-1&state=" + r.state()));
        QTRY_VERIFY_WITH_TIMEOUT(!r.failed->isEmpty(), 30000);
        // Only the beginning is compared, because the reason in the parentheses comes from the
        // system and differs between platforms.
        QVERIFY2(
            r.failure().startsWith(QStringLiteral("server dei token OAuth non raggiungibile (")),
            qPrintable(r.failure()));
        QTRY_VERIFY_WITH_TIMEOUT(browser.closed, 10000);
        QVERIFY(browser.received.contains("Accesso non riuscito: server dei token OAuth"));
    }

    void no_browser_shows_the_address_and_waits()
    {
        // With empty seams there is no open_browser to call, which the sign-in treats as a browser
        // that could not be opened.
        BrowserSignIn flow(login(), {});
        QSignalSpy not_opened(&flow, &BrowserSignIn::browser_not_opened);
        QSignalSpy failed(&flow, &BrowserSignIn::failed);
        flow.start();
        // Checked without running the event loop, so the signal has to be emitted inside start().
        QCOMPARE(not_opened.size(), 1);
        QCOMPARE(not_opened[0][0].toUrl(), flow.address());
        QVERIFY(
            flow.address().toString().startsWith(QStringLiteral("https://127.0.0.1:1/authorize?")));
        QVERIFY(flow.running());
        QVERIFY(failed.isEmpty());
        // The user opens it by hand: the redirect comes as from any browser.
        const quint16 port = quint16(
            QUrl(QUrlQuery(flow.address()).queryItemValue("redirect_uri", QUrl::FullyDecoded))
                .port());
        // The state is wrong on purpose: a provider's error ends the sign-in whatever the state,
        // and that is enough to show the listener was waiting.
        RawClient c(port, get("/?error=access_denied&state=x"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    }

    void cancelling_closes_the_port_without_a_signal()
    {
        Running r;
        RawClient waiting(r.port(), {});
        // The connection must be up before the cancel, or the test would not show that a client
        // already connected is closed too.
        QTRY_VERIFY(waiting.socket.state() == QAbstractSocket::ConnectedState);
        r.flow->cancel();
        QVERIFY(!r.flow->running());
        QVERIFY(port_closed(r.port()));
        QTRY_VERIFY_WITH_TIMEOUT(waiting.closed, 10000);
        // The caller that cancels already knows the outcome, so neither signal may follow.
        QVERIFY(r.failed->isEmpty() && r.signed_in->isEmpty());
    }
};

// Runs the slots with a core application: sockets and timers get their event loop, and no display
// is needed.
QTEST_GUILESS_MAIN(TestOAuthRedirect)
#include "test_oauth_redirect.moc"
