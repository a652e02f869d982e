// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared by the fuzz harnesses: the entry point libFuzzer calls, a property
// check that stops the run with a readable reason, and small independent
// helpers the checks compare against.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace orvalis::fuzz {

[[noreturn]] inline void property_failed(const char *condition, const char *why, const char *file,
                                         int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n  (%s)\n", file, line, why, condition);
    std::abort();
}

inline QByteArray bytes_of(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as typed text: UTF-8, bad sequences becoming U+FFFD as the
// widgets would never produce them either.
inline QString text_of(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as UTF-16 code units, two bytes each (low byte first), so lone
// surrogates can occur.
inline QString utf16_of(const std::uint8_t *data, std::size_t size)
{
    QString out;
    out.reserve(qsizetype(size / 2));
    for (std::size_t i = 0; i + 1 < size; i += 2)
        out += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return out;
}

// Strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF),
// written out here rather than taken from the code under test.
inline bool is_strict_utf8(const QByteArray &b)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = p[i];
        int extra = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= extra) // the sequence runs past the end
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

inline bool is_printable_ascii(char c) { return c >= 0x20 && c <= 0x7e; }

} // namespace orvalis::fuzz

// Stops the run when `condition` is false; `why` says what should hold.
#define FUZZ_CHECK(condition, why)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::orvalis::fuzz::property_failed(#condition, why, __FILE__, __LINE__);                 \
    } while (0)

namespace orvalis::fuzz {

// The lines of a header field, without their line ends: lines joined only by
// CRLF, printable ASCII, none longer than `max`, every line after the first
// starting with a blank (folding).
inline QList<QByteArray> header_lines(const QByteArray &field, qsizetype max)
{
    QList<QByteArray> lines = field.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray &l = lines[i];
        if (i + 1 < lines.size()) {
            FUZZ_CHECK(l.endsWith('\r'), "every line feed follows a carriage return");
            l.chop(1);
        }
        for (const char c : l)
            FUZZ_CHECK(is_printable_ascii(c), "the field is printable ASCII");
        FUZZ_CHECK(l.size() <= max, "no line is longer than the limit");
        FUZZ_CHECK(i == 0 || l.startsWith(' '), "a folded line starts with a blank");
    }
    return lines;
}

} // namespace orvalis::fuzz
