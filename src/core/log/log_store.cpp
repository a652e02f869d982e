#include "core/log/log_store.h"

namespace orvalis {

namespace {

// Number of "\n" in bytes[0, n).
qsizetype count_line_feeds(const char *bytes, qsizetype n)
{
    qsizetype k = 0;
    for (const char *p = bytes, *e = bytes + n;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(e - p)))); ++p)
        ++k;
    return k;
}

// Writes, for each "\n" in bytes[0, n), the offset just past it plus `base`.
void fill_starts(qsizetype *out, const char *bytes, qsizetype n, qsizetype base)
{
    for (const char *p = bytes, *e = bytes + n;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(e - p)))); ++p)
        *out++ = base + (p - bytes) + 1;
}

} // namespace

std::optional<LogTag> LogStore::line_tag(qsizetype i) const
{
    if (tags_[i] == NO_TAG)
        return std::nullopt;
    return LogTag(tags_[i]);
}

qsizetype LogStore::line_of(qsizetype pos) const
{
    const qsizetype *b = starts_.data();
    const qsizetype *e = b + starts_.size();
    return qsizetype(std::upper_bound(b, e, pos) - b) - 1;
}

QString LogStore::range(qsizetype from, qsizetype to) const
{
    return QString::fromUtf8(text_.data() + from, to - from);
}

void LogStore::append(const QString &text, LogTag tag)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return;
    const qsizetype base = text_.size();
    if (base == starts_[starts_.size() - 1])
        tags_.back() = std::uint8_t(tag); // the last line was empty
    text_.append(bytes.constData(), bytes.size());
    const qsizetype k = count_line_feeds(bytes.constData(), bytes.size());
    if (k == 0)
        return;
    fill_starts(starts_.splice(starts_.size(), 0, k), bytes.constData(), bytes.size(), base);
    std::memset(tags_.splice(tags_.size(), 0, k), std::uint8_t(tag), size_t(k));
    if (bytes.endsWith('\n'))
        tags_.back() = NO_TAG;
}

void LogStore::replace(qsizetype from, qsizetype to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const qsizetype l0 = line_of(from);
    const qsizetype l1 = line_of(to);
    const std::uint8_t tag = from > starts_[l0] ? tags_[l0] : tags_[l1];

    char *at = text_.splice(from, to - from, bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(at, bytes.constData(), size_t(bytes.size()));

    // Lines l0+1 .. l1 are gone; the "\n"s of the new text open new ones.
    const qsizetype k = count_line_feeds(bytes.constData(), bytes.size());
    fill_starts(starts_.splice(l0 + 1, l1 - l0, k), bytes.constData(), bytes.size(), from);
    std::memset(tags_.splice(l0, l1 - l0 + 1, k + 1), tag, size_t(k + 1));
    const qsizetype delta = bytes.size() - (to - from);
    for (qsizetype i = l0 + 1 + k; i < starts_.size(); ++i)
        starts_[i] += delta;
}

void LogStore::clear()
{
    text_.clear();
    starts_.clear();
    tags_.clear();
    starts_.push_back(0);
    tags_.push_back(NO_TAG);
}

} // namespace orvalis
