// SPDX-License-Identifier: GPL-3.0-or-later

// The SMTP client, the connection test and the result e-mail against real
// local servers: aiosmtpd for a well-behaved server and a scripted one for
// the misbehaving cases. Certificates come from a throw-away CA.
#include <QtTest>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>

#include <thread>

#include "core/report/email_delivery.h"
#include "core/report/html_summary.h"
#include "core/report/oauth_refresh.h"
#include "core/report/smtp_client.h"
#include "core/report/smtp_reply.h"
#include "run_fixtures.h"
#include "smtp_test_env.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {
// Runs the mail code against real servers started as child processes, and its parsing and masking
// parts directly on bytes and text. settings() gives a working configuration and each test changes
// what it needs; start_smtp() and start_scripted() choose the server's behaviour. Calls such as
// deliver_result_email() return no value on success and a description on failure, which the tables
// compare word for word. What really went over the wire is read back from the server's message
// dumps or transcripts. The blank and the accented letter in the password make its encoding and
// its masking part of the tests.
const QString PASSWORD = QStringLiteral("s3gr3to \u00e8");
// Also the login name: start_smtp() passes it to the server as the user that belongs to the
// password.
const QString SENDER = QStringLiteral("mittente@example.test");
} // namespace

class TestSmtp : public QObject {
    Q_OBJECT

    TestPki pki_;
    // Holds the report files and the server transcripts; it lasts as long as the test object,
    // while message dumps get a folder per test.
    QTemporaryDir work_;
    QString report_; // an ordinary report file
    QByteArray report_bytes_;

    // The port is text, as the form delivers it, which lets tests put in values that are no number
    // at all.
    SmtpSettings settings(quint16 port, const QString &proto = QStringLiteral("STARTTLS")) const
    {
        SmtpSettings s;
        s.server = QStringLiteral("127.0.0.1");
        s.port = QString::number(port);
        s.protocol = proto;
        s.sender = SENDER;
        s.password = PASSWORD;
        s.recipient = QStringLiteral("destinatario@example.test");
        s.trusted_cas = pki_.ca();
        return s;
    }

    // aiosmtpd with the given extra arguments; dumps into `dump`.
    bool start_smtp(ServerProcess &srv, const QString &mode, const QString &leaf,
                    const QStringList &extra, const QString &dump)
    {
        QStringList args{"--mode", mode,         "--user", SENDER,       "--password",
                         PASSWORD, "--dump-dir", dump,     "--lifetime", "60"};
        // The plain mode offers no TLS and gets no certificate. In the other modes `leaf` picks
        // one: "srv" fits the host, "other" and "rogue" are there to be refused.
        if (mode != QLatin1String("plain"))
            args += pki_.cert_args(leaf);
        return srv.start(QStringLiteral("smtp_server.py"), args + extra);
    }

    bool start_scripted(ServerProcess &srv, const QString &scenario, bool tls,
                        const QString &transcript = {})
    {
        QStringList args{scenario, "--lifetime", "40"};
        // These two scenarios begin unencrypted and turn to TLS after STARTTLS, so they need a
        // certificate although `tls` is false.
        if (tls || scenario == QLatin1String("inject") || scenario == QLatin1String("caps_reset"))
            args += pki_.cert_args(QStringLiteral("srv"));
        if (!transcript.isEmpty())
            args += QStringList{"--transcript", transcript};
        return srv.start(QStringLiteral("scripted_smtp_server.py"), args);
    }

    // A missing file gives an empty object. Tests use that both ways: as an error after a send,
    // and as proof that nothing was delivered.
    static QJsonObject dumped(const QString &dir, int n = 1)
    {
        QFile f(dir + QStringLiteral("/msg-%1.json").arg(n));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // The file is closed when the function returns, so the bytes are on disk before the path is
    // used.
    QString write_report(const QString &name, const QByteArray &bytes)
    {
        const QString path = work_.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

    static quint16 closed_port()
    {
        QTcpServer s;
        // Port 0 lets the system pick a free one. It is read while the socket still listens, and
        // once that is closed a connection to it is refused.
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort(); // closed again when `s` goes
    }

private slots:
    void initTestCase()
    {
        QString err;
        QVERIFY2(pki_.make(&err), qPrintable(err));
        // Chosen to be awkward for mail: bytes outside ASCII, a line with a single dot, one that
        // starts with two dots, and bare line feeds. The attachment has to arrive with each of
        // them unchanged.
        report_bytes_ = "================================================================\n"
                        "   REPORT \xe2\x80\x94 ORVALIS\n.\n..riga con punto\n";
        report_ = write_report(QStringLiteral("network_log.txt"), report_bytes_);
    }

    void delivers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("report_name");
        QTest::newRow("STARTTLS, AUTH PLAIN") << "starttls" << QStringList{} << "network_log.txt";
        // With PLAIN taken away, the client has to fall back to LOGIN.
        QTest::newRow("STARTTLS, AUTH LOGIN")
            << "starttls" << QStringList{"--exclude-mech", "PLAIN"} << "network_log.txt";
        QTest::newRow("implicit TLS") << "ssl" << QStringList{} << "network_log.txt";
        // Such a name cannot stand in a header as it is and has to be encoded there and decoded
        // again.
        QTest::newRow("non-ASCII report name")
            << "starttls" << QStringList{} << "esito_citt\u00e0_\u2014.txt";
        // Eleven characters ten times plus ten more make 120, too long for an ordinary header
        // line, so the name has to survive folding or splitting.
        QTest::newRow("120-character ASCII report name")
            << "starttls" << QStringList{} << QString("esito rete ").repeated(10) + "012345.txt";
    }
    void delivers()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, extra);
        QFETCH(QString, report_name);
        QTemporaryDir dump;
        ServerProcess srv;
        QVERIFY(start_smtp(srv, mode, "srv", extra, dump.path()));
        const QString report = write_report(report_name, report_bytes_);
        const RunSnapshot run = fixtures::outage_run();
        // The server mode and the client's protocol have to agree; "ssl" means TLS from the first
        // byte.
        const SmtpSettings s = settings(srv.port(), mode == "ssl" ? "SSL" : "STARTTLS");

        // No value means delivered. value_or() is needed in the next line because its message
        // argument must also work for an empty optional.
        const auto failure = deliver_result_email(report, run, s);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

        const QJsonObject got = dumped(dump.path());
        QVERIFY2(!got.isEmpty(), "no message was dumped");
        QCOMPARE(got["mail_from"].toString(), SENDER);
        QCOMPARE(got["rcpt_tos"].toArray(), QJsonArray({"destinatario@example.test"}));
        // The facts are the server's own reading of the message. If it could not parse it, they
        // are missing and the parse error is shown instead.
        const QJsonObject f = got["facts"].toObject();
        QVERIFY2(!f.isEmpty(), qPrintable(got["parse_error"].toString()));
        // The time is a fixed one from the fixture, so it has to come from the run and not from
        // the clock.
        QCOMPARE(f["subject"].toString(),
                 QString("Risultato test di rete \u2014 2025-03-06 00:10:00"));
        QCOMPARE(f["from"].toString(), SENDER);
        QCOMPARE(f["to"].toString(), QString("destinatario@example.test"));
        // An array comparison, so the order of the headers is checked as well and an extra header
        // would fail.
        QCOMPARE(f["header_names"].toArray(),
                 QJsonArray({"Content-Type", "MIME-Version", "Subject", "From", "To"}));
        QCOMPARE(f["html"].toString(), build_email_body(run));
        QCOMPARE(f["attachment_filename"].toString(), report_name);
        // Base64 carries the attachment through JSON; after decoding it is compared byte for byte.
        QCOMPARE(QByteArray::fromBase64(f["attachment_b64"].toString().toLatin1()), report_bytes_);
        QCOMPARE(f["defects"].toArray().size(), 0);
    }

    void connection_test_succeeds_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("STARTTLS") << "starttls";
        QTest::newRow("SSL") << "ssl";
    }
    void connection_test_succeeds()
    {
        QFETCH(QString, mode);
        QTemporaryDir dump;
        ServerProcess srv;
        QVERIFY(start_smtp(srv, mode, "srv", {}, dump.path()));
        SmtpSettings s = settings(srv.port(), mode == "ssl" ? "SSL" : "STARTTLS");
        s.port = "  " + s.port + " "; // white space around the port is fine
        // The check goes as far as signing in: with a wrong password it reports the server's 535,
        // as a later test shows.
        const auto failure = test_smtp_connection(s);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    }

    void dot_stuffing_keeps_the_message_intact()
    {
        QTemporaryDir dump;
        ServerProcess srv;
        QVERIFY(start_smtp(srv, "starttls", "srv", {}, dump.path()));
        // A line that starts with a dot is sent with one more, so "." goes out as ".." and "..two"
        // as "...two", and the server takes the extra dot off again. Without that the single dot
        // would end the message after its headers.
        const QByteArray raw = "Subject: dots\r\n\r\n.\r\n..two\r\n.x\r\nend";
        auto client = connect_smtp(settings(srv.port()));
        QVERIFY(client);
        client->send_message(SENDER, "destinatario@example.test", raw);
        client->quit();
        QFile eml(dump.path() + "/msg-1.eml");
        QVERIFY(eml.open(QIODevice::ReadOnly));
        // The text does not end with a line break. The client adds one, since the closing dot must
        // stand on a line of its own.
        QCOMPARE(eml.readAll(), raw + "\r\n");
    }

    // Failures against aiosmtpd and against nothing at all. `expected` is the
    // whole description, or its start when it ends with "…".
    void send_failures_data()
    {
        QTest::addColumn<QString>("mode"); // server mode, "" for no server
        QTest::addColumn<QString>("leaf"); // server certificate
        QTest::addColumn<QStringList>("extra"); // server arguments
        QTest::addColumn<QString>("proto");
        QTest::addColumn<QString>("field"); // settings field to change
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << "starttls"
                                        << "srv" << QStringList{} << "STARTTLS"
                                        << "password"
                                        << "sbagliata"
                                        << "535 5.7.8 Authentication credentials invalid";
        // The password "5" also occurs in "535" and "5.7.8". Masking it there would make the
        // server's answer unreadable.
        QTest::newRow("short password, also in the server's words")
            << "starttls"
            << "srv" << QStringList{} << "STARTTLS"
            << "password"
            << "5"
            << "535 5.7.8 Authentication credentials invalid";
        // An empty password does not mean "no login": it is sent, and the server's refusal is what
        // the user sees.
        QTest::newRow("empty password still authenticates")
            << "starttls"
            << "srv" << QStringList{} << "STARTTLS"
            << "password"
            << ""
            << "535 5.7.8 Authentication credentials invalid";
        // The client stops here instead of sending the password and the report unencrypted.
        QTest::newRow("no STARTTLS offered")
            << "plain"
            << "" << QStringList{} << "STARTTLS"
            << ""
            << ""
            << "il server non offre STARTTLS: invio non cifrato rifiutato";
        QTest::newRow("no AUTH offered") << "starttls"
                                         << "srv" << QStringList{"--no-auth"} << "STARTTLS"
                                         << ""
                                         << ""
                                         << "il server non offre l'autenticazione (AUTH)";
        // The certificate comes from the accepted CA, but it names another host; the name is
        // checked as well as the issuer.
        QTest::newRow("certificate for another host")
            << "starttls"
            << "other" << QStringList{} << "STARTTLS"
            << ""
            << ""
            << "certificato TLS del server non valido: The host name did not match any of the "
               "valid hosts for this certificate";
        QTest::newRow("unknown CA")
            << "ssl"
            << "rogue" << QStringList{} << "SSL"
            << ""
            << ""
            << "certificato TLS del server non valido: The issuer certificate of a locally looked "
               "up certificate could not be found…";
        // The server greets in plain text while the client expects a TLS handshake, so the
        // handshake fails.
        QTest::newRow("SSL against a STARTTLS port")
            << "starttls"
            << "srv" << QStringList{} << "SSL"
            << ""
            << ""
            << "connessione TLS con 127.0.0.1:{port} non riuscita: …";
        // Both sides wait: the server for a TLS handshake, the client for a greeting. Only the
        // time limit ends this, so the row takes the full ten seconds.
        QTest::newRow("STARTTLS against an SSL port")
            << "ssl"
            << "srv" << QStringList{} << "STARTTLS"
            << ""
            << ""
            << "nessuna risposta dal server entro 10 secondi";
        QTest::newRow("port not a number") << ""
                                           << "" << QStringList{} << "STARTTLS"
                                           << "port"
                                           << "58x7"
                                           << "porta non valida: \"58x7\"";
        // Ports end at 65535, so a number can be refused just as a word is.
        QTest::newRow("port out of range") << ""
                                           << "" << QStringList{} << "STARTTLS"
                                           << "port"
                                           << "70000"
                                           << "porta non valida: \"70000\"";
        QTest::newRow("closed port")
            << ""
            << "" << QStringList{} << "STARTTLS"
            << ""
            << ""
            << "connessione a 127.0.0.1:{port} non riuscita: Connection refused";
        // The message differs from the one for a closed port, which shows that the field is
        // checked before a connection is tried.
        QTest::newRow("empty server") << ""
                                      << "" << QStringList{} << "STARTTLS"
                                      << "server"
                                      << ""
                                      << "server SMTP non indicato";
        QTest::newRow("refused recipient")
            << "starttls"
            << "srv" << QStringList{"--refuse-rcpt", "nessuno@example.test"} << "STARTTLS"
            << "recipient"
            << "nessuno@example.test"
            << "550 5.1.1 <nessuno@example.test>: Recipient address rejected";
        // The field is not split at the comma. It goes out as a single address, and the server
        // rejects its syntax.
        QTest::newRow("two recipients are one address") << "starttls"
                                                        << "srv" << QStringList{} << "STARTTLS"
                                                        << "recipient"
                                                        << "a@x, b@x"
                                                        << "501 …";
        QTest::newRow("empty recipient") << ""
                                         << "" << QStringList{} << "STARTTLS"
                                         << "recipient"
                                         << ""
                                         << "destinatario non indicato";
        // Sent as it stands, the text after the line break would reach the server as a command of
        // its own and add a second recipient.
        QTest::newRow("line break in recipient")
            << "starttls"
            << "srv" << QStringList{} << "STARTTLS"
            << "recipient"
            << "a@x>\r\nRCPT TO:<b@x"
            << "il destinatario contiene un a capo o un carattere nullo";
        // The null character is appended as a QChar, because a string literal would end at it.
        QTest::newRow("NUL in sender") << "starttls"
                                       << "srv" << QStringList{} << "STARTTLS"
                                       << "sender" << QString("a@x") + QChar(0)
                                       << "il mittente contiene un a capo o un carattere nullo";
        QTest::newRow("missing report")
            << "starttls"
            << "srv" << QStringList{} << "STARTTLS"
            << "report"
            << "manca.txt"
            << "impossibile leggere il report {dir}/manca.txt: No such file or directory";
    }
    void send_failures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, leaf);
        QFETCH(QStringList, extra);
        QFETCH(QString, proto);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QTemporaryDir dump;
        ServerProcess srv;
        quint16 port = 0;
        // Rows without a server get a port where nothing listens, so a row that does try to
        // connect is told "Connection refused".
        if (mode.isEmpty()) {
            port = closed_port();
        } else {
            QVERIFY(start_smtp(srv, mode, leaf, extra, dump.path()));
            port = srv.port();
        }
        SmtpSettings s = settings(port, proto);
        QString report = report_;
        // A row changes one setting at most; an empty field name matches none of these and leaves
        // the settings as they are.
        if (field == "password")
            s.password = value;
        if (field == "port")
            s.port = value;
        if (field == "server")
            s.server = value;
        if (field == "recipient")
            s.recipient = value;
        if (field == "sender")
            s.sender = value;
        if (field == "report")
            report = work_.filePath(value);

        const auto failure = deliver_result_email(report, fixtures::clean_run(), s);
        QVERIFY(failure);
        // The port and the folder are known only now, so the table holds placeholders for them.
        expected.replace("{port}", QString::number(port)).replace("{dir}", work_.path());
        if (expected.endsWith(QStringLiteral("…")))
            QVERIFY2(failure->startsWith(expected.chopped(1)), qPrintable(*failure));
        else
            QCOMPARE(*failure, expected);
        QVERIFY(!failure->contains(PASSWORD));
        // Each row has to fail before the message is accepted, not merely report an error after
        // it.
        QVERIFY(dumped(dump.path()).isEmpty()); // nothing was delivered
    }

    // The password and its Base64 forms are masked where they stand as whole
    // tokens, never inside the server's own words.
    void secrets_are_masked_as_whole_tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("masked");
        QTest::newRow("short password inside the server's words")
            << "535 5.7.8 Authentication credentials invalid" << QStringList{"5"}
            << "535 5.7.8 Authentication credentials invalid";
        // A dot with a word behind it, a letter in front or an underscore all join "smtp" to a
        // longer word, so nothing is masked.
        QTest::newRow("password inside host names and words")
            << "535 5.7.8 smtp.example.test: esmtp auth refused, smtp_user" << QStringList{"smtp"}
            << "535 5.7.8 smtp.example.test: esmtp auth refused, smtp_user";
        QTest::newRow("password as the last word")
            << "535 no such password: smtp" << QStringList{"smtp"} << "535 no such password: ***";
        // Here a blank follows the dot, so the dot ends a sentence and the password stands alone.
        // The dot itself stays.
        QTest::newRow("password ending a sentence")
            << "535 bad password smtp. Try again" << QStringList{"smtp"}
            << "535 bad password ***. Try again";
        QTest::newRow("quoted") << "535 password \"s3cret\" or 's3cret' rejected"
                                << QStringList{"s3cret"}
                                << "535 password \"***\" or '***' rejected";
        QTest::newRow("brackets") << "(s3cret) [s3cret] {s3cret} <s3cret>" << QStringList{"s3cret"}
                                  << "(***) [***] {***} <***>";
        QTest::newRow("after an equals sign or a colon")
            << "pass=s3cret, pass:s3cret;" << QStringList{"s3cret"} << "pass=***, pass:***;";
        QTest::newRow("whole text") << "s3cret" << QStringList{"s3cret"} << "***";
        // Letters and digits both count as part of the word, on either side of the secret.
        QTest::newRow("glued to other letters")
            << "xs3cret s3cretx 1s3cret" << QStringList{"s3cret"} << "xs3cret s3cretx 1s3cret";
        // Each occurrence is replaced, and the blank and the tab between them stay as they are.
        QTest::newRow("several times")
            << "s3cret s3cret\ts3cret" << QStringList{"s3cret"} << "*** ***\t***";
        QTest::newRow("with a blank and a non-ASCII letter")
            << "535 rejected: 's3gr3to \u00e8'" << QStringList{"s3gr3to \u00e8"}
            << "535 rejected: '***'";
        // The accented letter has to count as a letter. A test for ASCII letters alone would see a
        // word boundary there and mask.
        QTest::newRow("non-ASCII letter next to it")
            << "\u00e8s3cret s3cret\u00e8" << QStringList{"s3cret"} << "\u00e8s3cret s3cret\u00e8";
        // The "=" at the end belongs to the secret, so it goes with it and no "***=" is left.
        QTest::newRow("base64 forms, longest first")
            << "535 rejected: AUTH PLAIN AHVAeABzM2NyZXQ= then czNjcmV0"
            << QStringList{"s3cret", "czNjcmV0", "AHVAeABzM2NyZXQ="}
            << "535 rejected: AUTH PLAIN *** then ***";
        // An empty text is found at every position, so an empty secret has to be passed over.
        QTest::newRow("empty secret") << "535 nothing" << QStringList{""} << "535 nothing";
    }
    void secrets_are_masked_as_whole_tokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QString, masked);
        QCOMPARE(mask_secrets(text, secrets), masked);
    }

    void connection_test_failures_are_described()
    {
        QTemporaryDir dump;
        ServerProcess srv;
        QVERIFY(start_smtp(srv, "starttls", "srv", {}, dump.path()));
        SmtpSettings s = settings(srv.port());
        s.password = "sbagliata";
        // value_or("") turns an unexpected success into an empty text, which then fails the
        // comparison.
        QCOMPARE(test_smtp_connection(s).value_or(""),
                 QString("535 5.7.8 Authentication credentials invalid"));
        // The password is still the wrong one, yet the port is reported: it is checked before the
        // server is contacted.
        s.port = "porta";
        QCOMPARE(test_smtp_connection(s).value_or(""), QString("porta non valida: \"porta\""));
    }

    // The form of replies, straight from the bytes: what the client accepts,
    // waits for, or refuses, without a server.
    void reply_form_data()
    {
        // `consumed` tells how many bytes the reply took from the buffer. It is 0 as long as the
        // reply is incomplete and when it is refused.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outcome"); // the reply's text, "" to wait, or the error
        QTest::addColumn<int>("consumed");
        const QString too_long = "riga di risposta del server troppo lunga";
        const QString bad = "risposta non valida dal server: ";
        // Exactly as long as a line may be, without its line end: 4 characters of code and blank
        // plus 996 x's make 1000.
        const QByteArray longest = "250 " + QByteArray(SMTP_MAX_REPLY_LINE - 4, 'x');
        // "250 OK" and its line end are 8 bytes; "next" stays in the buffer for the following
        // reply.
        QTest::newRow("one line, more behind") << QByteArray("250 OK\r\nnext") << "250 OK" << 8;
        QTest::newRow("bare LF") << QByteArray("220 ready\n") << "220 ready" << 10;
        QTest::newRow("code alone") << QByteArray("250\r\n") << "250" << 5;
        // The lines are joined with one blank and the code appears once. The blank behind "b" is
        // dropped from the text but counted in the bytes: 7 + 8 + 7 = 22.
        QTest::newRow("multi-line")
            << QByteArray("250-a\r\n250-b \r\n250 c\r\n") << "250 a b c" << 22;
        // An empty line adds nothing to the text, not even a blank: 6 + 7 = 13 bytes.
        QTest::newRow("empty continuation text")
            << QByteArray("250-\r\n250 c\r\n") << "250 c" << 13;
        QTest::newRow("nothing yet") << QByteArray() << "" << 0;
        QTest::newRow("no line end yet") << QByteArray("250 OK") << "" << 0;
        QTest::newRow("CR without its LF yet") << QByteArray("250 OK\r") << "" << 0;
        // "25" may still grow into a valid line, so it is waited for; the same two characters with
        // a line end are refused further down.
        QTest::newRow("continuation, then nothing") << QByteArray("250-a\r\n25") << "" << 0;
        QTest::newRow("longest line") << longest + "\r\n"
                                      << "250 " + QString(996, QLatin1Char('x')) << 1002;
        // The CR makes 1001 bytes without a line feed, but as it may belong to the line end it
        // must not count against the limit.
        QTest::newRow("longest line, CR waiting for its LF") << longest + "\r"
                                                             << "" << 0;
        QTest::newRow("line too long") << longest + "x\r\n" << too_long << 0;
        // Refused without waiting for a line end, so a server that never sends one cannot make the
        // buffer grow.
        QTest::newRow("too long before its end") << longest + "xx" << too_long << 0;
        // The limit of 100 lines includes the last one: 100 lines of 7 bytes are 700.
        QTest::newRow("99 continuations and the last")
            << QByteArray("250-x\r\n").repeated(99) + "250 y\r\n"
            << "250" + QString(" x").repeated(99) + " y" << 700;
        QTest::newRow("100 continuations")
            << QByteArray("250-x\r\n").repeated(100)
            << "risposta del server troppo lunga (oltre 100 righe)" << 0;
        QTest::newRow("codes differ") << QByteArray("250-a\r\n251 b\r\n") << bad + "251 b" << 0;
        QTest::newRow("code below 100") << QByteArray("099 x\r\n") << bad + "099 x" << 0;
        QTest::newRow("code above 599") << QByteArray("600 x\r\n") << bad + "600 x" << 0;
        // A number parser would take "+25" for 25, so the code has to be checked digit by digit.
        QTest::newRow("sign in the code") << QByteArray("+25 x\r\n") << bad + "+25 x" << 0;
        QTest::newRow("letters") << QByteArray("abc\r\n") << bad + "abc" << 0;
        QTest::newRow("short line") << QByteArray("25\r\n") << bad + "25" << 0;
        QTest::newRow("wrong separator") << QByteArray("250_ok\r\n") << bad + "250_ok" << 0;
        // The line has 301 bytes; the message keeps the x and 199 of the y's.
        QTest::newRow("bad line quoted up to 200 bytes")
            << "x" + QByteArray(300, 'y') + "\n"
            << bad + "x" + QString(199, QLatin1Char('y')) << 0;
        // The last line has no end yet, but the second can no longer become valid, so the result
        // is an error and not a wait.
        QTest::newRow("bad continuation stops the wait")
            << QByteArray("250-a\r\nxyz\r\n250 b") << bad + "xyz" << 0;
    }
    void reply_form()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        QFETCH(int, consumed);
        const SmtpReplyScan scan = scan_smtp_reply(bytes);
        // The row's text is compared with whatever fits the state. A row that expects waiting has
        // an empty text, and a complete reply or an error would not match it.
        switch (scan.state) {
        case SmtpReplyScan::State::Incomplete:
            QCOMPARE(QString(), outcome);
            break;
        case SmtpReplyScan::State::Complete:
            QCOMPARE(scan.reply.text(), outcome);
            break;
        case SmtpReplyScan::State::Invalid:
            QCOMPARE(scan.error, outcome);
            break;
        }
        QCOMPARE(scan.consumed, qsizetype(consumed));
    }

    // Servers that break the protocol; each must end in a bounded failure.
    void misbehaving_servers_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("tls"); // implicit TLS
        QTest::addColumn<bool>("send"); // a whole send, else the connection test
        QTest::addColumn<QString>("expected");
        // The extra bytes came before encryption began. If they stayed in the buffer they would be
        // read as the first reply inside TLS.
        QTest::newRow("bytes after STARTTLS's 220")
            << "inject" << false << false
            << "il server ha inviato dati non cifrati dopo STARTTLS: connessione interrotta";
        // What the server offers has to be asked for again inside TLS; the earlier answer must not
        // decide how to sign in.
        QTest::newRow("capabilities from before STARTTLS are forgotten")
            << "caps_reset" << false << false << "il server non offre l'autenticazione (AUTH)";
        QTest::newRow("overlong reply line")
            << "longline" << false << false << "riga di risposta del server troppo lunga";
        // The same limit as in the table of reply forms, this time with bytes that arrive from a
        // socket.
        QTest::newRow("endless multi-line reply")
            << "endless" << false << false << "risposta del server troppo lunga (oltre 100 righe)";
        // A further request for data ends the login instead of being answered, so a server cannot
        // keep the client busy without end.
        QTest::newRow("endless 334 challenges")
            << "endless334" << true << false
            << "autenticazione interrotta: il server chiede altri dati (334 VXNlcm5hbWU6)";
        QTest::newRow("421 greeting")
            << "greet421" << false << false
            << "421 4.3.2 Service not available, closing transmission channel";
        QTest::newRow("421 at MAIL FROM")
            << "mail421" << true << true << "421 4.7.0 Too many errors, closing connection";
        // By then the message has been accepted. Reporting a failure would invite the user to send
        // it a second time.
        QTest::newRow("refused QUIT is no failure") << "quit550" << true << true << "";
        QTest::newRow("421 to QUIT after the message is no failure")
            << "quit421" << true << true << "";
        QTest::newRow("421 to QUIT of the connection test is no failure")
            << "quit421" << true << false << "";
        QTest::newRow("connection closed after the message's 250 is no failure")
            << "close250" << true << true << "";
        // The counterpart to the row above: without the 250 it is unknown whether the message was
        // taken, so this is a failure.
        QTest::newRow("connection closed instead of the message's 250")
            << "dataclose" << true << true
            << "lettura dal server non riuscita: il server ha chiuso la connessione";
        QTest::newRow("server quoting the credentials")
            << "echo535" << true << false << "535 5.7.8 rejected: AUTH PLAIN ***";
        // The code, 190 letters and the blanks take 195 of the 200 bytes that are quoted. If the
        // line were cut first, five characters of the password would remain and no longer match
        // the whole secret, so masking has to come before the cut.
        QTest::newRow("password across the cut of an invalid reply line")
            << "longreply" << true << false
            << "risposta non valida dal server: 5x5 " + QString(190, 'A') + " ***";
    }
    void misbehaving_servers()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, tls);
        QFETCH(bool, send);
        QFETCH(QString, expected);
        const QString transcript = work_.filePath(scenario + ".transcript");
        ServerProcess srv;
        QVERIFY(start_scripted(srv, scenario, tls, transcript));
        const SmtpSettings s = settings(srv.port(), tls ? "SSL" : "STARTTLS");
        QElapsedTimer t;
        t.start();
        const auto failure = send ? deliver_result_email(report_, fixtures::clean_run(), s)
                                  : test_smtp_connection(s);
        // Below the default limit of ten seconds, so a row that ended only by running into it
        // fails here.
        QVERIFY(t.elapsed() < 9000);
        // An empty expected text stands for success.
        QCOMPARE(failure.value_or(QString()), expected);
        // The password must not show in its Base64 form either, which is readable to anyone who
        // decodes it.
        const QByteArray b64 = PASSWORD.toUtf8().toBase64();
        QVERIFY(!failure.value_or("").contains(PASSWORD));
        QVERIFY(!failure.value_or("").contains(QString::fromLatin1(b64)));
    }

    void xoauth2_response_is_the_documented_one()
    {
        // The example of Google's description of XOAUTH2.
        QCOMPARE(
            xoauth2_response(QStringLiteral("someuser@example.com"),
                             QStringLiteral("ya29.vF9dft4qmTc2Nvb3RlckBhdHRhdmlzdGEuY29tCg"))
                .toBase64(),
            QByteArray("dXNlcj1zb21ldXNlckBleGFtcGxlLmNvbQFhdXRoPUJlYXJlciB5YTI5LnZGOWRmdDRxbVRj"
                       "Mk52YjNSbGNrQmhkSFJoZG1semRHRXVZMjl0Q2cBAQ=="));
    }

    // The bearer token goes out only inside TLS: a client not (yet) on an
    // encrypted connection refuses before saying anything.
    void xoauth2_never_without_tls()
    {
        // Made without TLS and never opened; port 1 plays no part, as the refusal has to come
        // before any network traffic.
        SmtpClient c(SmtpEndpoint{QStringLiteral("127.0.0.1"), 1, false, {}, 1000});
        try {
            c.authenticate_xoauth2(SENDER, QStringLiteral("good-token"));
            // Reached only if no exception came: a call that simply returns would be the error.
            QFAIL("XOAUTH2 went ahead without TLS");
        } catch (const SmtpFailure &f) {
            QCOMPARE(f.description,
                     QStringLiteral("accesso OAuth rifiutato su una connessione non cifrata"));
        }
    }

    void xoauth2_login_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected"); // the failure; empty: in, and out again
        QTest::newRow("token taken") << "xoauth2"
                                     << "good-token"
                                     << "";
        // A refusal takes two steps: the server sends its error as a challenge and gives the final
        // 535 only after the client's reply. The client must not stop at the challenge.
        QTest::newRow("token refused: the error challenge answered with an empty line")
            << "xoauth2"
            << "stale-token"
            << "535 5.7.8 Username and Password not accepted";
        // The message lists what the server does offer, which tells the user which other login
        // could work.
        QTest::newRow("server without XOAUTH2")
            << "quit421"
            << "good-token"
            << "il server non offre l'accesso OAuth (XOAUTH2) (offerti: PLAIN LOGIN)";
    }
    void xoauth2_login()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        // The token is part of the name, so the two rows of the same scenario do not share a file.
        const QString transcript = work_.filePath(scenario + token + ".transcript");
        ServerProcess srv;
        QVERIFY(start_scripted(srv, scenario, true, transcript));
        QString failure;
        try {
            // open() has to come first, since the login is refused without encryption. On a
            // failure the exception skips quit() and the client is destroyed on leaving the block.
            SmtpClient c(
                SmtpEndpoint{QStringLiteral("127.0.0.1"), srv.port(), true, pki_.ca(), 5000});
            c.open();
            c.authenticate_xoauth2(SENDER, token);
            c.quit();
        } catch (const SmtpFailure &f) {
            failure = f.description;
        }
        QCOMPARE(failure, expected);
        // The access token is as secret as a password and must not reach the message.
        QVERIFY(!failure.contains(token));
        // What went over the wire: the response once, and after a refusal
        // the empty line that closes the exchange.
        QFile t(transcript);
        QVERIFY(t.open(QIODevice::ReadOnly));
        // Only the line feed is cut off, so each line still ends with its CR; the comparisons
        // below add it for that reason.
        const QList<QByteArray> sent = t.readAll().split('\n');
        const qsizetype at = sent.indexOf("AUTH XOAUTH2 "
                                          + xoauth2_response(SENDER, token).toBase64() + '\r');
        // indexOf() gives -1 when no line matches. A server that does not offer XOAUTH2 must never
        // be sent the token.
        QCOMPARE(at >= 0, scenario == QLatin1String("xoauth2"));
        // The empty line has to follow the response directly. value() gives an empty array past
        // the end of the list, which does not match the lone CR.
        if (token == QLatin1String("stale-token"))
            QCOMPARE(sent.value(at + 1), QByteArray("\r"));
    }

    void oauth_result_email_data()
    {
        QTest::addColumn<QString>("token_mode"); // of the token endpoint
        QTest::addColumn<QString>("refresh_token");
        QTest::addColumn<QString>("expected"); // the failure; empty: sent
        QTest::addColumn<QString>("renewed"); // the refresh token handed back
        QTest::addColumn<bool>("sign_in_again");
        QTest::newRow("signed in: a token refreshed, then XOAUTH2") << "ok"
                                                                    << "rt-1"
                                                                    << ""
                                                                    << "" << false;
        // The new refresh token comes back through OAuthUpdate, so that the caller can store it in
        // place of the old one.
        QTest::newRow("the provider rotates the refresh token") << "rotate"
                                                                << "rt-1"
                                                                << ""
                                                                << "rt-2" << false;
        // Only this failure asks for a new sign-in; the two rows below fail as well but leave the
        // flag false.
        QTest::newRow("refresh token revoked: the server is left alone")
            << "expired"
            << "rt-1" << OAUTH_EXPIRED << "" << true;
        QTest::newRow("client refused: not a matter of signing in")
            << "client"
            << "rt-1"
            << "rinnovo dell'accesso OAuth rifiutato (HTTP 401, invalid_client)"
            << "" << false;
        // No refresh token at all has a message of its own, although the token server would have
        // answered.
        QTest::newRow("never signed in: asked to sign in, not told it expired")
            << "ok"
            << "" << OAUTH_SIGN_IN_FIRST << "" << false;
    }
    void oauth_result_email()
    {
        if (UNDER_THREAD_SANITIZER)
            QSKIP("network threads after a child process: see smtp_test_env.h");
        QFETCH(QString, token_mode);
        QFETCH(QString, refresh_token);
        QFETCH(QString, expected);
        QFETCH(QString, renewed);
        QFETCH(bool, sign_in_again);
        ServerProcess token;
        QString err;
        // The access token it hands out is the one the scripted mail server accepts, so a
        // successful send proves that the refreshed token was used.
        QVERIFY2(token.start(QStringLiteral("token_server.py"),
                             QStringList{"--mode", token_mode, "--access-token", "good-token",
                                         "--lifetime", "40"}
                                 + pki_.cert_args(QStringLiteral("srv")),
                             &err),
                 qPrintable(err));
        const QString transcript = work_.filePath("oauth-" + token_mode + refresh_token);
        ServerProcess smtp;
        QVERIFY(start_scripted(smtp, QStringLiteral("xoauth2"), true, transcript));
        SmtpSettings s = settings(smtp.port(), PROTO_SSL);
        // Without a password the login can only succeed by way of OAuth.
        s.password.clear();
        OAuthLogin login;
        login.provider = OAUTH_OTHER;
        login.client_id = QStringLiteral("client-1");
        // Sending only refreshes a token and does not open the authorization page, so this address
        // can lead nowhere.
        login.auth_url = QStringLiteral("https://127.0.0.1:1/authorize");
        login.token_url = QStringLiteral("https://127.0.0.1:%1/token").arg(token.port());
        login.scope = QStringLiteral("smtp");
        login.refresh_token = refresh_token;
        s.oauth = login;
        // On a thread of its own, as the window sends it.
        std::optional<QString> failure;
        OAuthUpdate update;
        std::thread sending(
            [&] { failure = deliver_result_email(report_, fixtures::clean_run(), s, &update); });
        // The thread writes to `failure` and `update`; they may be read only after the join.
        sending.join();
        QCOMPARE(failure.value_or(QString()), expected);
        // The transcript is there only in the rows that succeed: when no access token can be had,
        // the send ends before the mail server is spoken to.
        QCOMPARE(QFile::exists(transcript), expected.isEmpty());
        QCOMPARE(update.refresh_token, renewed);
        QCOMPARE(update.sign_in_again, sign_in_again);
    }

    void silent_server_times_out()
    {
        // The limit is ten seconds unless the caller says otherwise; the
        // silent server is met with a shorter one so the test stays quick.
        QCOMPARE(SmtpSettings{}.timeout_ms, 10000);
        ServerProcess srv;
        // This server accepts the connection but never greets, so the first read has to run into
        // the limit.
        QVERIFY(start_scripted(srv, "silent", false));
        SmtpSettings s = settings(srv.port());
        s.timeout_ms = 2000;
        QElapsedTimer t;
        t.start();
        const auto failure = test_smtp_connection(s);
        const qint64 ms = t.elapsed();
        // The seconds in the message follow the limit in force: 2000 ms are told as 2.
        QCOMPARE(failure.value_or(""), QString("nessuna risposta dal server entro 2 secondi"));
        // The lower bound leaves 100 ms for timer inaccuracy. The upper one shows that the default
        // of ten seconds was not used and that the wait was not repeated.
        QVERIFY2(ms >= 1900 && ms < 4000, qPrintable(QString::number(ms)));
    }
};

QTEST_GUILESS_MAIN(TestSmtp)
#include "test_smtp.moc"
