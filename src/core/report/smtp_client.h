// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A small blocking SMTP client over QSslSocket: implicit TLS or STARTTLS,
// AUTH PLAIN/LOGIN or XOAUTH2, one message. Create, use and destroy it on one thread
// (a plain std::thread is fine); it needs no event loop.
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

#include "core/report/smtp_reply.h"

class QDeadlineTimer;
class QSslSocket;

namespace orvalis {

// Any failure of a send or a test. `description` is meant for the user:
// the server's reply line for a refusal, the TLS library's reason for a
// failed handshake, otherwise a short Italian text with the system's words.
// It never holds the password or its Base64 forms.
struct SmtpFailure : std::exception {
    explicit SmtpFailure(QString d) : description(std::move(d)) {}
    const char *what() const noexcept override { return "SMTP failure"; }
    QString description;
};

// `text` with each of `secrets` (the password and its Base64 forms)
// replaced by "***" wherever it stands as a whole token: bounded on each
// side by the start or end of the text, white space, quotes, brackets or
// punctuation. A secret inside a word, a number or a host name is left, so
// a short password does not garble the server's words.
QString mask_secrets(QString text, const QStringList &secrets);

// The XOAUTH2 initial response before Base64:
// "user=<user>\x01auth=Bearer <access token>\x01\x01".
QByteArray xoauth2_response(const QString &user, const QString &access_token);

struct SmtpEndpoint {
    QString host;
    quint16 port = 0;
    bool implicit_tls = false; // TLS from the first byte, else STARTTLS
    QList<QSslCertificate> trusted_cas; // empty: the system store
    int timeout_ms = 10000; // connect, and every read and write
};

class SmtpClient {
public:
    explicit SmtpClient(SmtpEndpoint endpoint);
    ~SmtpClient(); // an open connection is dropped without QUIT
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    // Connects, reads the greeting and says EHLO; with STARTTLS also upgrades
    // the connection and says EHLO again. Never falls back to plain text.
    void open();
    // AUTH with PLAIN or LOGIN, whichever the server offers (PLAIN first).
    void authenticate(const QString &user, const QString &password);
    // AUTH XOAUTH2 with an OAuth 2.0 access token, on an encrypted
    // connection only. A refused token comes as a 334 challenge carrying
    // the server's error: it is answered with an empty line, and the
    // server's final reply is the failure.
    void authenticate_xoauth2(const QString &user, const QString &access_token);
    // MAIL FROM, one RCPT TO carrying `to` whole, DATA with dot-stuffing.
    void send_message(const QString &from, const QString &to, const QByteArray &message);
    // QUIT: any reply ends the session well, a 421 as well. A broken
    // connection does too once the message was accepted (the message is on its
    // way), and fails otherwise.
    void quit();

    // The extensions of the last EHLO reply, upper-cased keywords first.
    const QStringList &capabilities() const { return caps_; }

private:
    using Reply = SmtpReply;

    void connect_socket();
    void ehlo();
    void starttls();
    // The mechanisms of the server's AUTH lines, upper-cased; fails when
    // it offers none.
    QStringList auth_mechanisms();
    void auth_plain(const QString &user, const QString &password);
    void auth_login(const QString &user, const QString &password);
    void expect(const Reply &r, int code);
    Reply command(const QByteArray &line);
    // Fails on a 421 reply unless `closing` (the answer to QUIT).
    Reply read_reply(bool closing = false);
    void read_more(const QDeadlineTimer &deadline);
    void write_all(const QByteArray &bytes);
    QString socket_failure(const QString &lead) const;
    QString tls_failure(const QString &lead) const;
    [[noreturn]] void fail(const QString &description);
    QString redact(QString text) const;
    QString invalid_reply(const QByteArray &line) const;

    SmtpEndpoint ep_;
    std::unique_ptr<QSslSocket> sock_;
    QByteArray rx_;
    QStringList caps_;
    QStringList secrets_;
    bool delivered_ = false; // the server accepted the message
};

} // namespace orvalis
