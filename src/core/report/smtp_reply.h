// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// SMTP replies (RFC 5321, 4.2) read from the bytes a server sent: no socket,
// so every rule about their form lives here.
#include <QByteArray>
#include <QList>
#include <QString>

namespace orvalis {

// Longest reply line accepted (without its CRLF), and most lines in one reply.
inline constexpr int SMTP_MAX_REPLY_LINE = 1000;
inline constexpr int SMTP_MAX_REPLY_LINES = 100;

struct SmtpReply {
    int code = 0;
    QList<QByteArray> lines; // as received, without CRLF
    // "535 5.7.8 first line text more text": the code once, then the words
    // of every line.
    QString text() const;
};

// The first reply at the start of a buffer.
struct SmtpReplyScan {
    enum class State { Incomplete, Complete, Invalid };
    State state = State::Incomplete;
    // Complete: the reply. Incomplete: its lines so far.
    SmtpReply reply;
    // Complete: the bytes it took from the buffer, line ends included.
    qsizetype consumed = 0;
    // Invalid: what is wrong, for the user.
    QString error;
    // Invalid because a line is not a reply line: that line, whole, so that a
    // caller can mask what must not be shown before quoting it.
    QByteArray bad_line;
};

// Reads lines ended by LF (a CR before the LF is dropped), each at most
// SMTP_MAX_REPLY_LINE bytes: "ddd-text" for every line but the last, "ddd text"
// or "ddd" for the last, with one code from 100 to 599 in every line, and at
// most SMTP_MAX_REPLY_LINES lines. Incomplete while the buffer ends before the
// last line does and nothing read so far is already wrong.
SmtpReplyScan scan_smtp_reply(const QByteArray &buffer);

} // namespace orvalis
