// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/smtp_reply.h"

namespace orvalis {

namespace {

// Cuts one SMTP reply off the front of a receive buffer and judges its form, with helpers that
// build the Invalid results. Nothing is kept between calls: each scan starts again at byte 0, so
// after an Incomplete result the caller appends bytes and passes the whole buffer again. After
// Complete it must drop `consumed` bytes before scanning for the next reply.
SmtpReplyScan invalid(QString error)
{
    SmtpReplyScan out;
    out.state = SmtpReplyScan::State::Invalid;
    out.error = std::move(error);
    return out;
}

SmtpReplyScan line_too_long()
{
    return invalid(QStringLiteral("riga di risposta del server troppo lunga"));
}

SmtpReplyScan not_a_reply(const QByteArray &line)
{
    SmtpReplyScan out = invalid(QStringLiteral("risposta non valida dal server: ")
                                + QString::fromUtf8(line.left(200)));
    out.bad_line = line;
    return out;
}

} // namespace

QString SmtpReply::text() const
{
    QString out = QString::number(code);
    for (const QByteArray &line : lines) {
        // Skips the code and its separator; a bare "250" leaves nothing to add. "250-a" then "250
        // b" gives "250 a b".
        const QString rest = QString::fromUtf8(line.mid(4)).trimmed();
        if (!rest.isEmpty())
            out += QLatin1Char(' ') + rest;
    }
    return out;
}

SmtpReplyScan scan_smtp_reply(const QByteArray &buffer)
{
    SmtpReplyScan out;
    SmtpReply &r = out.reply;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype eol = buffer.indexOf('\n', pos);
        // An unfinished line may hold 1001 bytes, 1000 and a CR; at 1002 it fails without waiting
        // for an LF that may never come.
        if (eol < 0) {
            // A line end may still come for a CR at the very end.
            if (buffer.size() - pos > SMTP_MAX_REPLY_LINE + 1)
                return line_too_long();
            return out;
        }
        QByteArray line = buffer.mid(pos, eol - pos);
        pos = eol + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > SMTP_MAX_REPLY_LINE)
            return line_too_long();

        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        const char sep = line.size() > 3 ? line.at(3) : ' ';
        // The range also rejects signed codes: "+25" parses as 25, below 100.
        if (line.size() < 3 || !ok || code < 100 || code > 599 || (sep != ' ' && sep != '-'))
            return not_a_reply(line);
        if (!r.lines.isEmpty() && code != r.code)
            return not_a_reply(line);
        r.code = code;
        r.lines << line;
        if (sep == ' ') {
            out.state = SmtpReplyScan::State::Complete;
            out.consumed = pos;
            return out;
        }
        // A 100th line that ends the reply has already returned above; one marked "-" fails here.
        if (r.lines.size() >= SMTP_MAX_REPLY_LINES)
            return invalid(QStringLiteral("risposta del server troppo lunga (oltre ")
                           + QString::number(SMTP_MAX_REPLY_LINES) + QStringLiteral(" righe)"));
    }
}

} // namespace orvalis
