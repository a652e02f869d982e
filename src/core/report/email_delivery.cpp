// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/email_delivery.h"

#include <QFile>
#include <QFileInfo>

#include "core/common/text_format.h"
#include "core/report/html_summary.h"
#include "core/report/mime.h"
#include "core/report/oauth_provider.h"
#include "core/report/oauth_refresh.h"

namespace orvalis {

namespace {

// A line break or NUL would end an SMTP command or a header line early and
// let the rest be read as a command or a header of its own.
void refuse_line_breaks(const QString &what, const QString &value)
{
    for (const QChar c : value)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            throw SmtpFailure(what + QStringLiteral(" contiene un a capo o un carattere nullo"));
}

QByteArray read_report(const QString &path)
{
    QFile f(path);
    // Opened without text mode, so the attachment carries the file's bytes unchanged.
    if (!f.open(QIODevice::ReadOnly))
        throw SmtpFailure(QStringLiteral("impossibile leggere il report ") + path
                          + QStringLiteral(": ") + f.errorString());
    QByteArray bytes = f.readAll();
    // readAll() returns whatever it got and signals a read error only through error(). Without
    // this check a report cut short would go out as if it were whole.
    if (f.error() != QFileDevice::NoError)
        throw SmtpFailure(QStringLiteral("impossibile leggere il report ") + path
                          + QStringLiteral(": ") + f.errorString());
    return bytes;
}

// A new access token for `login`; throws SmtpFailure with the reason when
// there is none.
QString fresh_access_token(const OAuthLogin &login, const SmtpSettings &s, OAuthUpdate &update)
{
    // Not signed in yet is not an expired sign-in: nothing to refresh.
    if (login.refresh_token.isEmpty())
        throw SmtpFailure(OAUTH_SIGN_IN_FIRST);
    // The result holds either the endpoints or the reason there are none, so std::get below is
    // reached only with endpoints present.
    const auto endpoints = oauth_endpoints(login);
    if (const QString *why = std::get_if<QString>(&endpoints))
        throw SmtpFailure(*why);
    OAuthRefreshRequest r;
    r.token_url = std::get<OAuthEndpoints>(endpoints).token;
    r.client_id = login.client_id;
    r.client_secret = login.client_secret;
    r.refresh_token = login.refresh_token;
    r.scope = std::get<OAuthEndpoints>(endpoints).scope;
    r.trusted_cas = s.trusted_cas;
    r.timeout_ms = s.timeout_ms;
    const OAuthRefreshResult result = refresh_access_token(r);
    // Copied out before the outcome is checked: the throw below would otherwise lose
    // sign_in_again, which matters precisely when the refresh has failed.
    update.refresh_token = result.refresh_token;
    update.sign_in_again = result.sign_in_again;
    if (!result.ok())
        throw SmtpFailure(result.failure);
    return result.access_token;
}

} // namespace

quint16 parse_smtp_port(const QString &text)
{
    const QString t = text.trimmed();
    // Five characters at most keep toInt() well within int; 99999 still gets through here and
    // falls to the range check below. Leading zeros pass, so "00025" gives 25.
    bool digits = !t.isEmpty() && t.size() <= 5;
    // Only ASCII digits count, so a sign, an inner space or a digit of another script makes the
    // text invalid. Invalid text becomes port 0, which the range check refuses along with a typed
    // 0.
    for (const QChar c : t)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int port = digits ? t.toInt() : 0;
    if (port < 1 || port > 65535)
        throw SmtpFailure(QStringLiteral("porta non valida: \"") + t + QLatin1Char('"'));
    return quint16(port);
}

std::unique_ptr<SmtpClient> connect_smtp(const SmtpSettings &s, bool test_only, OAuthUpdate *update)
{
    const quint16 port = parse_smtp_port(s.port);
    // The connection test comes here without composing a message, so the sender has to be checked
    // here as well as in compose_result_email.
    refuse_line_breaks(QStringLiteral("il mittente"), s.sender);
    auto client = std::make_unique<SmtpClient>(
        SmtpEndpoint{s.server, port, s.protocol == PROTO_SSL, s.trusted_cas, s.timeout_ms});
    // With OAuth the access token comes first: a refused refresh needs a
    // new sign-in, and the server need not be bothered.
    std::optional<QString> token;
    if (s.oauth) {
        // Takes what the refresh learnt when the caller passed no update, so that
        // fresh_access_token can write to a reference in either case.
        OAuthUpdate unused;
        token = fresh_access_token(*s.oauth, s, update ? *update : unused);
    }
    client->open();
    if (token)
        client->authenticate_xoauth2(s.sender, *token);
    else
        client->authenticate(s.sender, s.password);
    if (test_only) {
        // A null result in test mode means success, since each failure on the way here leaves by
        // exception.
        client->quit();
        return nullptr;
    }
    return client;
}

QString result_email_subject(const QDateTime &end_time)
{
    return QStringLiteral("Risultato test di rete \u2014 ") + full_stamp(end_time);
}

QByteArray compose_result_email(const QString &report_path, const RunSnapshot &run,
                                const SmtpSettings &s, const QString &boundary_tag)
{
    EmailMessage m;
    m.subject = result_email_subject(run.end_time);
    m.from = s.sender;
    m.to = s.recipient;
    // These checks come before the report is read, so a bad address is the failure reported even
    // when the file is unreadable too.
    refuse_line_breaks(QStringLiteral("l'oggetto"), m.subject);
    refuse_line_breaks(QStringLiteral("il mittente"), m.from);
    refuse_line_breaks(QStringLiteral("il destinatario"), m.to);
    m.html = build_email_body(run);
    m.attachment = read_report(report_path);
    // Only the last part of the path goes into the message, not the folders on this computer.
    m.attachment_name = QFileInfo(report_path).fileName();
    return build_mime_message(m, boundary_tag);
}

std::optional<QString> deliver_result_email(const QString &report_path, const RunSnapshot &run,
                                            const SmtpSettings &s, OAuthUpdate *update)
{
    try {
        // Composing first means that an unreadable report or a malformed address ends the delivery
        // before a token is refreshed or the server contacted.
        const QByteArray message = compose_result_email(report_path, run, s);
        if (s.recipient.isEmpty())
            throw SmtpFailure(QStringLiteral("destinatario non indicato"));
        // From here on update may hold a new refresh token even if sending fails, so the caller
        // has to look at it whatever this function returns.
        auto client = connect_smtp(s, false, update);
        client->send_message(s.sender, s.recipient, message);
        client->quit();
        return std::nullopt;
    } catch (const SmtpFailure &f) {
        return f.description;
    }
}

std::optional<QString> test_smtp_connection(const SmtpSettings &s, OAuthUpdate *update)
{
    try {
        // The returned pointer is null in test mode and is dropped; reaching the next line is the
        // success.
        connect_smtp(s, true, update);
        return std::nullopt;
    } catch (const SmtpFailure &f) {
        return f.description;
    }
}

} // namespace orvalis
