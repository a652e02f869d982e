// SPDX-License-Identifier: GPL-3.0-or-later

// The header-field encoder on any text: the field is printable ASCII, folded
// only as CRLF followed by a blank, within the line limits, and it decodes
// back to the text (as given for plain text, through its encoded words
// otherwise).
#include <QList>

#include "core/report/mime.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

namespace {

constexpr qsizetype HARD_LINE_LIMIT = 998; // RFC 5322, 2.1.1

bool plain(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

void check_field(const QByteArray &name, const QString &value)
{
    const QByteArray field = mime_header_field(name, value);
    const QList<QByteArray> lines = header_lines(field, HARD_LINE_LIMIT);
    FUZZ_CHECK(lines.first().startsWith(name + ": ") || lines.first() == name + ':',
               "the field starts with its name");
    for (const QByteArray &l : lines.mid(1))
        FUZZ_CHECK(!l.trimmed().isEmpty(), "a folded line holds something");
    const QByteArray unfolded = QByteArray(field).replace("\r\n", "");
    const QByteArray body = unfolded.mid(name.size() + 1);
    if (plain(value) && body == ' ' + value.toLatin1())
        return; // carried as it is
    // Otherwise encoded words only, blanks between them.
    QByteArray decoded;
    for (const QByteArray &word : body.split(' ')) {
        if (word.isEmpty())
            continue;
        FUZZ_CHECK(word.size() <= 75, "an encoded word is at most 75 characters");
        FUZZ_CHECK(word.startsWith("=?utf-8?b?") && word.endsWith("?="),
                   "non-plain text is all encoded words");
        const auto chunk = QByteArray::fromBase64Encoding(word.mid(10, word.size() - 12),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        FUZZ_CHECK(chunk.decodingStatus == QByteArray::Base64DecodingStatus::Ok,
                   "an encoded word holds Base64");
        FUZZ_CHECK(is_strict_utf8(*chunk), "each encoded word is whole characters");
        decoded += *chunk;
    }
    FUZZ_CHECK(decoded == value.toUtf8(), "the encoded words decode to the text");
    for (const QByteArray &l : lines)
        FUZZ_CHECK(l.size() <= 78, "encoded lines stay within 78 characters");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString value = text_of(data, size);
    check_field("Subject", value);
    check_field("To", value);
    return 0;
}
