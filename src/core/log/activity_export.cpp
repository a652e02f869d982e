// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/log/activity_export.h"

#include "core/common/atomic_file.h"
#include "core/common/dialogs.h"
#include "core/common/text_format.h"
#include "core/log/log_store.h"

namespace orvalis {

namespace {

// The length in bytes of the UTF-8 character at p[0, avail) when it is white
// space (QChar::isSpace), otherwise 0.
qsizetype space_length(const char *p, qsizetype avail)
{
    if (avail < 1)
        return 0;
    const auto c = static_cast<unsigned char>(p[0]);
    const qsizetype len = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : 0;
    if (len == 0 || len > avail) // no white space takes four bytes
        return 0;
    char32_t code = len == 1 ? c : len == 2 ? c & 0x1fu : c & 0x0fu;
    for (qsizetype i = 1; i < len; ++i) {
        const auto d = static_cast<unsigned char>(p[i]);
        if ((d & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (d & 0x3fu);
    }
    return QChar::isSpace(code) ? len : 0;
}

constexpr qsizetype TRIM_WINDOW = 4096;

// The first byte after the white space the text starts with.
qsizetype first_kept(const LogStore &log)
{
    const qsizetype size = log.byte_size();
    qsizetype first = 0;
    while (first < size) {
        const qsizetype end = std::min(size, first + TRIM_WINDOW);
        const QByteArray w = log.bytes(first, std::min(size, end + 3)); // a whole last character
        qsizetype i = 0;
        for (qsizetype n; first + i < end && (n = space_length(w.constData() + i, w.size() - i));)
            i += n;
        first += i;
        if (first < end)
            break;
    }
    return first;
}

// The byte after the last one that is not white space, from `first` on.
qsizetype last_kept(const LogStore &log, qsizetype first)
{
    qsizetype last = log.byte_size();
    while (last > first) {
        const qsizetype lo = std::max(first, last - TRIM_WINDOW);
        const qsizetype from = std::max(first, lo - 3); // a whole first character
        const QByteArray w = log.bytes(from, last);
        qsizetype j = w.size();
        while (from + j > lo) {
            qsizetype s = j - 1; // where the character that ends at j starts
            while (s > 0 && j - s < 3 && (static_cast<unsigned char>(w[s]) & 0xc0) == 0x80)
                --s;
            if (space_length(w.constData() + s, j - s) != j - s)
                break;
            j = s;
        }
        const bool stopped = from + j > lo;
        last = from + j;
        if (stopped)
            break;
    }
    return last;
}

} // namespace

QByteArray activity_export_bytes(const QString &log_text)
{
    return to_native_line_ends(log_text.trimmed()).toUtf8();
}

ActivityExportSpan activity_export_span(const LogStore &log)
{
    const qsizetype first = first_kept(log);
    return {first, last_kept(log, first)};
}

QByteArray activity_export_bytes(const LogStore &log)
{
    const ActivityExportSpan span = activity_export_span(log);
    QByteArray out = log.bytes(span.from, span.to);
    if (const QByteArray eol = native_line_end().toUtf8(); eol != "\n")
        out.replace('\n', eol);
    return out;
}

QString write_activity_export(const LogStore &log, ActivityExportSpan span, const QString &path)
{
    // A log emptied or cut short since the span was taken writes what is left.
    span.to = std::min(span.to, log.byte_size());
    span.from = std::min(span.from, span.to);
    const QByteArray eol = native_line_end().toUtf8();
    return write_file_atomically(path, [&](const PieceWriter &write) {
        log.read_chunks(span.from, span.to, [&](const char *p, qsizetype n) {
            if (eol == "\n")
                return write(p, n);
            const QByteArray piece = QByteArray(p, n).replace('\n', eol);
            return write(piece.constData(), piece.size());
        });
    });
}

QString activity_export_name(const QDateTime &t)
{
    return QStringLiteral("attivita_") + file_stamp(t) + QStringLiteral(".txt");
}

QList<FileFilter> activity_export_filters() { return text_file_filters(); }

} // namespace orvalis
