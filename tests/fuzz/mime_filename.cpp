// SPDX-License-Identifier: GPL-3.0-or-later

// The attachment's Content-Disposition on any file name: printable ASCII,
// folded only as CRLF followed by a blank, lines within 998 characters (78
// but for a quoted name, which cannot be folded), and
// the file name read back from it (quoted string or RFC 2231 sections) is
// the one given.
#include <QList>

#include "core/report/mime.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

namespace {

// '%', '*' and the single quote are left out because they are syntax in an extended parameter
// value, so in a name they have to arrive as percent escapes.
bool attribute_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
           || QByteArrayView("!#$&+-.^_`|~").contains(c);
}

// Checked apart from the conversion, since toInt() in base 16 takes lower-case digits as well.
bool upper_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

QByteArray percent_decoded(const QByteArray &v)
{
    QByteArray out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == '%') {
            // The bound comes first so that an escape cut short, such as "%4" at the end, stops
            // the run before any index passes the last byte.
            FUZZ_CHECK(i + 2 < v.size() && upper_hex(v[i + 1]) && upper_hex(v[i + 2]),
                       "a percent escape has two upper-case hex digits");
            out += char(QByteArray(v.mid(i + 1, 2)).toInt(nullptr, 16));
            i += 2;
        } else {
            FUZZ_CHECK(attribute_char(v[i]), "only attribute characters stand unescaped");
            out += v[i];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file_name = text_of(data, size);
    const QByteArray field = mime_disposition_field(file_name);
    // Called for its checks alone; the tighter limit of 78 waits until the quoted form is ruled
    // out.
    header_lines(field, 998);
    const QByteArray head = "Content-Disposition: attachment;";
    FUZZ_CHECK(field.startsWith(head), "the field starts with its name and type");

    // Unfolding drops only the CRLF, so the blank that began each folded line stays and is trimmed
    // here or per section.
    const QByteArray params = QByteArray(field.mid(head.size())).replace("\r\n", "").trimmed();
    if (params.startsWith("filename=\"")) {
        // The opening part takes 10 characters, so 11 is the least with a closing quote; without
        // the size check the opening quote could pass for it.
        FUZZ_CHECK(params.endsWith('"') && params.size() >= 11, "the quoted string is closed");
        QByteArray name;
        const QByteArray inner = params.mid(10, params.size() - 11);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\') {
                // A backslash in last place would escape the closing quote and leave the string
                // open.
                FUZZ_CHECK(i + 1 < inner.size(), "a backslash escapes something");
                ++i;
            } else {
                FUZZ_CHECK(inner[i] != '"', "quotes inside are escaped");
            }
            name += inner[i];
        }
        // Latin-1 and UTF-8 bytes agree only for ASCII, so this also limits the quoted form to
        // ASCII names: "é" is one byte in the first and two in the second.
        FUZZ_CHECK(name == file_name.toLatin1() && file_name.toLatin1() == file_name.toUtf8(),
                   "the quoted name is the file name");
        return 0;
    }
    header_lines(field, 78);
    QByteArray value;
    if (params.startsWith("filename*=utf-8''")) {
        value = params.mid(17);
    } else {
        // An empty piece, as after a trailing semicolon, fails the key check below.
        const QList<QByteArray> sections = params.split(';');
        for (qsizetype i = 0; i < sections.size(); ++i) {
            QByteArray s = sections.at(i).trimmed();
            const QByteArray key = "filename*" + QByteArray::number(i) + "*=";
            FUZZ_CHECK(s.startsWith(key), "sections are numbered from 0 in order");
            s = s.mid(key.size());
            if (i == 0) {
                FUZZ_CHECK(s.startsWith("utf-8''"), "the first section names the charset");
                s = s.mid(7);
            }
            value += s;
        }
    }
    // Compared as bytes after joining, so a character may have its UTF-8 bytes spread over two
    // sections.
    FUZZ_CHECK(percent_decoded(value) == file_name.toUtf8(), "the sections decode to the name");
    return 0;
}
