// SPDX-License-Identifier: GPL-3.0-or-later

// The password unscrambler on any stored text, with a real key and with an
// all-zero one (which leaves the Base64 content as it is, so valid UTF-8
// comes up often): it accepts exactly strict padded URL-safe Base64 whose
// unscrambled bytes are UTF-8, and what it accepts scrambles back to the
// same text.
#include "core/settings/scramble.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

namespace {

bool strict_shape(const QString &t)
{
    if (t.size() % 4 != 0)
        return false;
    const qsizetype pads = t.endsWith(QLatin1String("==")) ? 2
                           : t.endsWith(QLatin1Char('='))  ? 1
                                                           : 0;
    for (qsizetype i = 0; i < t.size() - pads; ++i) {
        const char16_t c = t.at(i).unicode();
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
                        || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

QByteArray xored(QByteArray b, const QByteArray &key)
{
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char(b[i] ^ key[i % key.size()]);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QByteArray keys[] = {
        scramble_key(QStringLiteral("host-a"), QStringLiteral("/home/anna"),
                     QStringLiteral("0123456789abcdefghijk")),
        QByteArray(32, '\0'),
    };
    const QString text = text_of(data, size);
    for (const QByteArray &key : keys) {
        const std::optional<QString> plain = unscramble(text, key);
        const QByteArray raw = QByteArray::fromBase64(text.toLatin1(),
                                                      QByteArray::Base64UrlEncoding);
        // Canonical: the spare bits of the last group are zero, so the bytes
        // encode back to the very same text.
        const bool shape = strict_shape(text)
                           && raw.toBase64(QByteArray::Base64UrlEncoding) == text.toLatin1();
        if (!shape) {
            FUZZ_CHECK(!plain, "only strict, canonical padded URL-safe Base64 is accepted");
        } else {
            FUZZ_CHECK(plain.has_value() == is_strict_utf8(xored(raw, key)),
                       "well-formed text is accepted exactly when it unscrambles to UTF-8");
        }
        if (plain) {
            const QString again = scramble(*plain, key);
            FUZZ_CHECK(again.size() == text.size(),
                       "the password scrambles back to as long a text");
            FUZZ_CHECK(again == text, "the password scrambles back to the stored text");
        }
        // And any password makes the trip.
        FUZZ_CHECK(unscramble(scramble(text, key), key) == std::optional<QString>(text),
                   "a scrambled password unscrambles to itself");
    }
    return 0;
}
