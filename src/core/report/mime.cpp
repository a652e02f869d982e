// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/mime.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>

namespace orvalis {

namespace {

constexpr int MAX_LINE = 78; // recommended header line length
constexpr int HARD_MAX_LINE = 998; // no line may be longer (RFC 5322, 2.1.1)
constexpr int MAX_WORD = 75; // longest encoded word
const QByteArray CRLF = QByteArrayLiteral("\r\n");

bool is_plain_ascii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Splits UTF-8 text into chunks of whole characters, each at most `max`
// bytes (a character is never cut, so every chunk decodes on its own).
QList<QByteArray> utf8_chunks(const QString &text, int max)
{
    QList<QByteArray> out;
    QByteArray cur;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        i += n;
        if (!cur.isEmpty() && cur.size() + ch.size() > max) {
            out << cur;
            cur.clear();
        }
        cur += ch;
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

// Joins tokens with single spaces into lines of at most MAX_LINE characters;
// a line that must break goes on with a space (RFC 5322 folding).
QByteArray fold_tokens(const QByteArray &first, const QList<QByteArray> &tokens)
{
    QByteArray out = first;
    qsizetype line_len = first.size();
    for (const QByteArray &t : tokens) {
        if (line_len + 1 + t.size() > MAX_LINE && line_len > first.size() && !t.isEmpty()) {
            out += CRLF;
            line_len = 0;
        }
        out += ' ';
        out += t;
        line_len += 1 + t.size();
    }
    return out;
}

qsizetype longest_line(const QByteArray &lines)
{
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= lines.size();) {
        qsizetype end = lines.indexOf(CRLF, start);
        if (end < 0)
            end = lines.size();
        longest = std::max(longest, end - start);
        start = end + 2;
    }
    return longest;
}

QByteArray random_tag()
{
    QByteArray bytes(12, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 3);
    return bytes.toHex();
}

QByteArray percent_encode(const QByteArray &utf8)
{
    // RFC 2231 attribute-char: ASCII printable except space, *, ', %, and tspecials.
    static const QByteArray keep = QByteArrayLiteral("!#$&+-.^_`|~");
    QByteArray out;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || keep.contains(c))
            out += c;
        else
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

QByteArray quoted(const QString &s)
{
    QByteArray out = "\"";
    for (const char c : s.toLatin1()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace

QByteArray mime_base64_lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += CRLF;
    }
    return out;
}

QByteArray mime_header_field(const QByteArray &name, const QString &value)
{
    const QByteArray first = name + ':';
    if (is_plain_ascii(value)) {
        // Folding only turns an existing space into CRLF + space, so the
        // unfolded value is exactly the one given.
        const QByteArray folded = fold_tokens(first, value.toLatin1().split(' '));
        // A run with nowhere to fold (a very long word, many spaces in a
        // row) goes as encoded words instead, which can be cut anywhere.
        if (longest_line(folded) <= HARD_MAX_LINE)
            return folded;
    }
    // "=?utf-8?b?" + payload + "?=": 39 bytes of UTF-8 give 52 characters
    // of base64, a 64-character word, which fits beside any field name here.
    QList<QByteArray> words;
    for (const QByteArray &chunk : utf8_chunks(value, 39))
        words << QByteArrayLiteral("=?utf-8?b?") + chunk.toBase64() + QByteArrayLiteral("?=");
    Q_ASSERT(words.isEmpty() || words.first().size() <= MAX_WORD);
    return fold_tokens(first, words);
}

QByteArray mime_disposition_field(const QString &file_name)
{
    const QByteArray head = QByteArrayLiteral("Content-Disposition: attachment;");
    if (is_plain_ascii(file_name)) {
        // A quoted string, which every mail client reads; one that does not
        // fit beside the field name goes whole on a folded line of its own.
        // A header line may hold 998 characters; a file name has at most 255,
        // and a longer text than a line can hold takes the form below.
        const QByteArray param = "filename=" + quoted(file_name);
        if (head.size() + 1 + param.size() <= MAX_LINE)
            return head + ' ' + param;
        if (1 + param.size() <= HARD_MAX_LINE)
            return head + CRLF + ' ' + param;
    }
    // RFC 2231 for any other name: filename*0*=utf-8''...; filename*1*=...;
    // each section on a line of its own. Sections never split a percent
    // escape.
    const QByteArray enc = percent_encode(file_name.toUtf8());
    QList<QByteArray> sections;
    QByteArray cur;
    for (qsizetype i = 0; i < enc.size();) {
        const qsizetype n = enc.at(i) == '%' ? 3 : 1;
        if (cur.size() + n > 48) {
            sections << cur;
            cur.clear();
        }
        cur += enc.mid(i, n);
        i += n;
    }
    if (!cur.isEmpty() || sections.isEmpty())
        sections << cur;
    if (sections.size() == 1)
        return head + CRLF + " filename*=utf-8''" + sections.first();
    QByteArray out = head;
    for (int i = 0; i < sections.size(); ++i) {
        out += CRLF + " filename*" + QByteArray::number(i) + "*=";
        if (i == 0)
            out += "utf-8''";
        out += sections.at(i);
        if (i + 1 < sections.size())
            out += ';';
    }
    return out;
}

QByteArray build_mime_message(const EmailMessage &m, const QString &boundary_tag)
{
    const QByteArray tag = boundary_tag.isEmpty() ? random_tag() : boundary_tag.toLatin1();
    const QByteArray mixed = "=_orvalis_mixed_" + tag;
    const QByteArray alt = "=_orvalis_alt_" + tag;

    QByteArray out;
    out += "Content-Type: multipart/mixed;" + CRLF + " boundary=\"" + mixed + "\"" + CRLF;
    out += "MIME-Version: 1.0" + CRLF;
    out += mime_header_field("Subject", m.subject) + CRLF;
    out += mime_header_field("From", m.from) + CRLF;
    out += mime_header_field("To", m.to) + CRLF;
    out += CRLF;

    out += "--" + mixed + CRLF;
    out += "Content-Type: multipart/alternative;" + CRLF + " boundary=\"" + alt + "\"" + CRLF;
    out += CRLF;
    out += "--" + alt + CRLF;
    out += "Content-Type: text/html; charset=\"utf-8\"" + CRLF;
    out += "Content-Transfer-Encoding: base64" + CRLF;
    out += CRLF;
    out += mime_base64_lines(m.html.toUtf8());
    out += CRLF + "--" + alt + "--" + CRLF;

    out += CRLF + "--" + mixed + CRLF;
    out += "Content-Type: application/octet-stream" + CRLF;
    out += "Content-Transfer-Encoding: base64" + CRLF;
    out += mime_disposition_field(m.attachment_name) + CRLF;
    out += CRLF;
    out += mime_base64_lines(m.attachment);
    out += CRLF + "--" + mixed + "--" + CRLF;
    return out;
}

} // namespace orvalis
