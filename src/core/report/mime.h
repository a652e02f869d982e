// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The result e-mail as a MIME message (RFC 2045-2047, 2183, 2231).
#include <QByteArray>
#include <QString>

namespace orvalis {

struct EmailMessage {
    QString subject;
    QString from;
    QString to;
    QString html; // the body, sent as text/html in UTF-8
    QString attachment_name; // file name only, no folders
    QByteArray attachment; // the file's bytes as stored
};

// The serialised message with CRLF line ends: multipart/mixed holding a
// multipart/alternative with the HTML part, then the attachment. The header
// holds Content-Type, MIME-Version, Subject, From and To, in that order.
// `boundary_tag` makes the boundaries; empty means a random one. Boundaries
// contain "=_", which base64 content can never hold.
QByteArray build_mime_message(const EmailMessage &m, const QString &boundary_tag = {});

// One header field, "Name: value", its lines joined by CRLF (no final CRLF).
// Printable ASCII is kept as it is, folded at its spaces into lines of at
// most 78 characters where its spaces allow. Other text, and ASCII that would
// leave a line over 998 characters (the limit of every line), becomes RFC
// 2047 encoded words in UTF-8 (B encoding), each at most 75 characters, on
// lines of at most 78.
QByteArray mime_header_field(const QByteArray &name, const QString &value);

// The Content-Disposition field of an attachment named `file_name`: a quoted
// string for printable ASCII names, on a folded line of its own when it does
// not fit on the first; otherwise RFC 2231 (UTF-8, percent-encoded, split
// into numbered sections when long).
QByteArray mime_disposition_field(const QString &file_name);

// `data` in base64, in lines of 76 characters, each ended by CRLF.
QByteArray mime_base64_lines(const QByteArray &data);

} // namespace orvalis
