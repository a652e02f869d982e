// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/smtp_client.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>

namespace orvalis {

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");

// Every line that starts with "." gets a second one (RFC 5321, 4.5.2).
QByteArray dot_stuffed(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 64 + 8);
    bool line_start = true;
    for (const char c : data) {
        if (line_start && c == '.')
            out += '.';
        out += c;
        line_start = c == '\n';
    }
    return out;
}

QString seconds_text(int ms) { return QString::number((ms + 999) / 1000); }

} // namespace

SmtpClient::SmtpClient(SmtpEndpoint endpoint) : ep_(std::move(endpoint)) {}

SmtpClient::~SmtpClient()
{
    if (sock_)
        sock_->abort();
}

void SmtpClient::fail(const QString &description)
{
    if (sock_)
        sock_->abort();
    throw SmtpFailure(redact(description));
}

namespace {

// Whether the character at `at`, next to a match, ends the token the match
// would be: the start or end of the text, white space, quotes, brackets and
// other punctuation do; letters and digits do not, nor does a dot, hyphen,
// underscore or at sign that joins the match to more letters or digits
// further out (`dir`), as in host names, addresses and status codes.
bool ends_token(const QString &text, qsizetype at, int dir)
{
    if (at < 0 || at >= text.size())
        return true;
    const QChar c = text[at];
    if (c.isLetterOrNumber() || c.isMark())
        return false;
    if (QStringView(u".-_@").contains(c)) {
        const qsizetype beyond = at + dir;
        return beyond < 0 || beyond >= text.size() || !text[beyond].isLetterOrNumber();
    }
    return true;
}

} // namespace

QString mask_secrets(QString text, const QStringList &secrets)
{
    // The longest first, so that a form holding another is masked whole.
    QStringList order = secrets;
    std::stable_sort(order.begin(), order.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    const QString mask = QStringLiteral("***");
    for (const QString &s : order) {
        if (s.isEmpty())
            continue;
        for (qsizetype i = text.indexOf(s); i >= 0;) {
            if (ends_token(text, i - 1, -1) && ends_token(text, i + s.size(), +1)) {
                text.replace(i, s.size(), mask);
                i = text.indexOf(s, i + mask.size());
            } else {
                i = text.indexOf(s, i + 1);
            }
        }
    }
    return text;
}

QString SmtpClient::redact(QString text) const { return mask_secrets(std::move(text), secrets_); }

QString SmtpClient::socket_failure(const QString &lead) const
{
    if (sock_->error() == QAbstractSocket::SocketTimeoutError)
        return lead + QStringLiteral(": nessuna risposta dal server entro ")
               + seconds_text(ep_.timeout_ms) + QStringLiteral(" secondi");
    if (sock_->error() == QAbstractSocket::RemoteHostClosedError)
        return lead + QStringLiteral(": il server ha chiuso la connessione");
    return lead + QStringLiteral(": ") + sock_->errorString();
}

QString SmtpClient::tls_failure(const QString &lead) const
{
    // Certificate problems name what was wrong with the certificate; other
    // handshake failures carry the TLS library's own reason.
    QStringList why;
    for (const QSslError &e : sock_->sslHandshakeErrors())
        why << e.errorString();
    if (!why.isEmpty())
        return QStringLiteral("certificato TLS del server non valido: ")
               + why.join(QStringLiteral("; "));
    return socket_failure(lead);
}

void SmtpClient::connect_socket()
{
    if (!QSslSocket::supportsSsl())
        fail(QStringLiteral("TLS non disponibile su questo sistema"));
    sock_ = std::make_unique<QSslSocket>();
    if (!ep_.trusted_cas.isEmpty()) {
        // Replaces the system store: only these certificates are trusted.
        QSslConfiguration conf = sock_->sslConfiguration();
        conf.setCaCertificates(ep_.trusted_cas);
        sock_->setSslConfiguration(conf);
    }
    sock_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    sock_->setPeerVerifyName(ep_.host);

    const QString where = ep_.host + QLatin1Char(':') + QString::number(ep_.port);
    if (ep_.implicit_tls) {
        sock_->connectToHostEncrypted(ep_.host, ep_.port);
        if (!sock_->waitForEncrypted(ep_.timeout_ms)) {
            if (sock_->error() == QAbstractSocket::SslHandshakeFailedError
                || !sock_->sslHandshakeErrors().isEmpty())
                fail(tls_failure(QStringLiteral("connessione TLS con ") + where
                                 + QStringLiteral(" non riuscita")));
            fail(socket_failure(QStringLiteral("connessione a ") + where
                                + QStringLiteral(" non riuscita")));
        }
    } else {
        sock_->connectToHost(ep_.host, ep_.port);
        if (!sock_->waitForConnected(ep_.timeout_ms))
            fail(socket_failure(QStringLiteral("connessione a ") + where
                                + QStringLiteral(" non riuscita")));
    }
}

void SmtpClient::open()
{
    if (ep_.host.isEmpty())
        throw SmtpFailure(QStringLiteral("server SMTP non indicato"));
    connect_socket();
    expect(read_reply(), 220);
    ehlo();
    if (!ep_.implicit_tls) {
        starttls();
        ehlo();
    }
}

void SmtpClient::ehlo()
{
    // The address literal of our end of the connection: always a valid
    // EHLO argument, and it tells the server nothing it does not know.
    QHostAddress local = sock_->localAddress();
    bool v4 = false;
    const quint32 ip4 = local.toIPv4Address(&v4);
    const QString name = v4 ? QHostAddress(ip4).toString()
                            : QStringLiteral("IPv6:") + local.toString();
    const Reply r = command("EHLO [" + name.toLatin1() + "]");
    expect(r, 250);
    caps_.clear();
    for (qsizetype i = 1; i < r.lines.size(); ++i)
        caps_ << QString::fromLatin1(r.lines.at(i).mid(4)).trimmed();
}

void SmtpClient::starttls()
{
    bool offered = false;
    for (const QString &c : caps_)
        offered = offered || c.compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0;
    if (!offered)
        fail(QStringLiteral("il server non offre STARTTLS: invio non cifrato rifiutato"));
    expect(command("STARTTLS"), 220);
    // Whatever came after the 220 arrived in clear text and would be read
    // as if it had come through TLS.
    if (!rx_.isEmpty() || sock_->bytesAvailable() > 0)
        fail(QStringLiteral("il server ha inviato dati non cifrati dopo STARTTLS: "
                            "connessione interrotta"));
    caps_.clear();
    sock_->startClientEncryption();
    if (!sock_->waitForEncrypted(ep_.timeout_ms))
        fail(tls_failure(QStringLiteral("negoziazione TLS non riuscita")));
}

QStringList SmtpClient::auth_mechanisms()
{
    QStringList mechs;
    bool auth_offered = false;
    for (const QString &c : caps_) {
        const QString up = c.toUpper();
        if (up.startsWith(QLatin1String("AUTH ")) || up.startsWith(QLatin1String("AUTH="))) {
            auth_offered = true;
            mechs << up.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    if (!auth_offered)
        fail(QStringLiteral("il server non offre l'autenticazione (AUTH)"));
    return mechs;
}

void SmtpClient::authenticate(const QString &user, const QString &password)
{
    const QByteArray plain_blob = QByteArray(1, '\0') + user.toUtf8() + QByteArray(1, '\0')
                                  + password.toUtf8();
    secrets_ = {password, QString::fromLatin1(password.toUtf8().toBase64()),
                QString::fromLatin1(plain_blob.toBase64())};
    const QStringList mechs = auth_mechanisms();
    if (mechs.contains(QLatin1String("PLAIN")))
        auth_plain(user, password);
    else if (mechs.contains(QLatin1String("LOGIN")))
        auth_login(user, password);
    else
        fail(QStringLiteral("il server non offre un metodo di autenticazione supportato "
                            "(offerti: ")
             + mechs.join(QLatin1Char(' ')) + QLatin1Char(')'));
}

QByteArray xoauth2_response(const QString &user, const QString &access_token)
{
    // "\x01" "auth": a hex escape would take the "a" along.
    return "user=" + user.toUtf8()
           + "\x01"
             "auth=Bearer "
           + access_token.toUtf8() + "\x01\x01";
}

void SmtpClient::authenticate_xoauth2(const QString &user, const QString &access_token)
{
    const QByteArray blob = xoauth2_response(user, access_token).toBase64();
    secrets_ = {access_token, QString::fromLatin1(blob)};
    // A bearer token is as good as a password to whoever reads it.
    if (!sock_ || !sock_->isEncrypted())
        fail(QStringLiteral("accesso OAuth rifiutato su una connessione non cifrata"));
    const QStringList mechs = auth_mechanisms();
    if (!mechs.contains(QLatin1String("XOAUTH2")))
        fail(QStringLiteral("il server non offre l'accesso OAuth (XOAUTH2) (offerti: ")
             + mechs.join(QLatin1Char(' ')) + QLatin1Char(')'));
    const Reply r = command("AUTH XOAUTH2 " + blob);
    if (r.code == 334) {
        // The challenge holds the server's error in JSON; the empty answer
        // closes the exchange, and the reply to it says no.
        expect(command(QByteArray()), 235);
        return;
    }
    expect(r, 235);
}

void SmtpClient::auth_plain(const QString &user, const QString &password)
{
    const QByteArray blob = QByteArray(1, '\0') + user.toUtf8() + QByteArray(1, '\0')
                            + password.toUtf8();
    const Reply r = command("AUTH PLAIN " + blob.toBase64());
    if (r.code == 334) {
        // Everything was in the initial response; a server that asks for
        // more is not answered again.
        command("*");
        fail(QStringLiteral("autenticazione interrotta: il server chiede altri dati (") + r.text()
             + QLatin1Char(')'));
    }
    expect(r, 235);
}

void SmtpClient::auth_login(const QString &user, const QString &password)
{
    expect(command("AUTH LOGIN"), 334);
    expect(command(user.toUtf8().toBase64()), 334);
    const Reply r = command(password.toUtf8().toBase64());
    if (r.code == 334) {
        command("*");
        fail(QStringLiteral("autenticazione interrotta: il server chiede altri dati (") + r.text()
             + QLatin1Char(')'));
    }
    expect(r, 235);
}

void SmtpClient::send_message(const QString &from, const QString &to, const QByteArray &message)
{
    expect(command("MAIL FROM:<" + from.toUtf8() + '>'), 250);
    const Reply rcpt = command("RCPT TO:<" + to.toUtf8() + '>');
    if (rcpt.code != 251)
        expect(rcpt, 250);
    expect(command("DATA"), 354);
    QByteArray data = dot_stuffed(message);
    if (!data.endsWith(CRLF))
        data += CRLF;
    data += ".\r\n";
    write_all(data);
    expect(read_reply(), 250);
    delivered_ = true;
}

void SmtpClient::quit()
{
    try {
        write_all("QUIT" + CRLF);
        read_reply(true);
    } catch (const SmtpFailure &) {
        if (!delivered_)
            throw;
    }
    sock_->abort();
    sock_.reset();
}

void SmtpClient::expect(const Reply &r, int code)
{
    if (r.code != code)
        fail(r.text());
}

SmtpClient::Reply SmtpClient::command(const QByteArray &line)
{
    write_all(line + CRLF);
    return read_reply();
}

SmtpClient::Reply SmtpClient::read_reply(bool closing)
{
    // Each line of the reply must come within the time-out.
    QDeadlineTimer deadline(ep_.timeout_ms);
    qsizetype lines_seen = 0;
    for (;;) {
        SmtpReplyScan scan = scan_smtp_reply(rx_);
        if (scan.state == SmtpReplyScan::State::Invalid)
            fail(scan.bad_line.isNull() ? scan.error : invalid_reply(scan.bad_line));
        if (scan.state == SmtpReplyScan::State::Complete) {
            rx_.remove(0, scan.consumed);
            // 421: the server is closing the connection; nothing more can be done.
            if (scan.reply.code == 421 && !closing)
                fail(scan.reply.text());
            return std::move(scan.reply);
        }
        if (scan.reply.lines.size() > lines_seen) {
            lines_seen = scan.reply.lines.size();
            deadline = QDeadlineTimer(ep_.timeout_ms);
        }
        read_more(deadline);
    }
}

// The line quoted in the failure: masked whole, then cut to 200 characters,
// so that a secret the cut would split is never partly shown.
QString SmtpClient::invalid_reply(const QByteArray &line) const
{
    const QString masked = redact(QString::fromUtf8(line));
    qsizetype n = std::min<qsizetype>(masked.size(), 200);
    if (n > 0 && n < masked.size() && masked[n - 1].isHighSurrogate())
        --n;
    return QStringLiteral("risposta non valida dal server: ") + masked.left(n);
}

void SmtpClient::read_more(const QDeadlineTimer &deadline)
{
    if (sock_->bytesAvailable() == 0) {
        if (deadline.hasExpired() || !sock_->waitForReadyRead(int(deadline.remainingTime()))) {
            if (deadline.hasExpired() || sock_->error() == QAbstractSocket::SocketTimeoutError)
                fail(QStringLiteral("nessuna risposta dal server entro ")
                     + seconds_text(ep_.timeout_ms) + QStringLiteral(" secondi"));
            fail(socket_failure(QStringLiteral("lettura dal server non riuscita")));
        }
    }
    // Never take more than one line's worth beyond what is buffered.
    rx_ += sock_->read(SMTP_MAX_REPLY_LINE + 2);
}

void SmtpClient::write_all(const QByteArray &bytes)
{
    if (sock_->write(bytes) != bytes.size())
        fail(socket_failure(QStringLiteral("invio al server non riuscito")));
    // Each wait must see progress within the time-out, so a large message
    // on a slow link still goes through.
    while (sock_->bytesToWrite() > 0)
        if (!sock_->waitForBytesWritten(ep_.timeout_ms))
            fail(socket_failure(QStringLiteral("invio al server non riuscito")));
}

} // namespace orvalis
