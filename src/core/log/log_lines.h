// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The activity log's lines in plain form: one UTF-8 buffer holding their
// text, the byte offset where each line starts and one tag byte per line,
// the tag of the line's first character. A line whose text has more than one
// tag (a logged line that joined text the user typed, or lines the user
// joined) also has a mark where each further tag starts. LogStore keeps the
// newest lines this way, and opens older stretches into this form to edit
// them.
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/log/log_tag.h"

namespace orvalis {

// A growable array of plain values kept in one malloc block. It grows by an
// eighth at a time through realloc, which for large blocks moves pages
// instead of copying them, so neither the slack nor a growth step is large.
template <class T> class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer &) = delete;
    PodBuffer &operator=(const PodBuffer &) = delete;
    PodBuffer(PodBuffer &&o) noexcept { swap(o); }
    PodBuffer &operator=(PodBuffer &&o) noexcept
    {
        PodBuffer gone(std::move(o));
        swap(gone);
        return *this;
    }
    ~PodBuffer() { std::free(data_); }

    void swap(PodBuffer &o) noexcept
    {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(cap_, o.cap_);
    }

    T *data() { return data_; }
    const T *data() const { return data_; }
    qsizetype size() const { return size_; }
    qsizetype capacity() const { return cap_; }
    T &operator[](qsizetype i) { return data_[i]; }
    const T &operator[](qsizetype i) const { return data_[i]; }
    T &back() { return data_[size_ - 1]; }
    const T &back() const { return data_[size_ - 1]; }

    void push_back(T v)
    {
        reserve_for(1);
        data_[size_++] = v;
    }
    void append(const T *p, qsizetype n)
    {
        if (n <= 0)
            return;
        reserve_for(n);
        std::memcpy(data_ + size_, p, size_t(n) * sizeof(T));
        size_ += n;
    }
    // Replaces the `count` values at `pos` by `n` values, all left for the
    // caller to fill; returns a pointer to the first of them.
    T *splice(qsizetype pos, qsizetype count, qsizetype n)
    {
        reserve_for(n - count);
        // An empty array has no storage at all: never hand a null pointer to
        // memmove, even for nothing to move.
        const qsizetype tail = size_ - pos - count;
        if (tail > 0 && n != count)
            std::memmove(data_ + pos + n, data_ + pos + count, size_t(tail) * sizeof(T));
        size_ += n - count;
        return data_ + pos;
    }
    void clear()
    {
        std::free(data_);
        data_ = nullptr;
        size_ = cap_ = 0;
    }

private:
    void reserve_for(qsizetype extra)
    {
        if (size_ + extra <= cap_)
            return;
        const qsizetype min_step = qsizetype(4096 / sizeof(T)) + 16;
        const qsizetype cap = size_ + extra + std::max(size_ / 8, min_step);
        void *p = std::realloc(data_, size_t(cap) * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        data_ = static_cast<T *>(p);
        cap_ = cap;
    }

    T *data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype cap_ = 0;
};

// The raw tag byte of untagged text; any other value is a LogTag.
inline constexpr std::uint8_t NO_LOG_TAG = 0xff;

inline std::optional<LogTag> to_log_tag(std::uint8_t t)
{
    return t == NO_LOG_TAG ? std::nullopt : std::optional<LogTag>(LogTag(t));
}

// Where a tag starts inside a line: after the line's first character and
// before its line end, with another tag than the text just before it.
struct LogMark {
    qsizetype at;
    std::uint8_t tag;
};

// A stretch of one line's text with one tag, in byte offsets.
struct LogTagRun {
    qsizetype from;
    qsizetype to;
    std::optional<LogTag> tag;
};

// Lines as in LogStore (line i runs from line_start(i) up to the "\n" that
// ends it, the last line has none), with byte offsets counted from the
// first line's start.
class LogLines {
public:
    LogLines() { clear(); }

    qsizetype line_count() const { return starts_.size(); }
    qsizetype byte_size() const { return text_.size(); }
    const char *data() const { return text_.data(); }
    qsizetype line_start(qsizetype i) const { return starts_[i]; }
    qsizetype line_end(qsizetype i) const
    {
        return i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size();
    }
    const qsizetype *starts() const { return starts_.data(); }
    std::uint8_t line_tag(qsizetype i) const { return tags_[i]; }
    const std::uint8_t *line_tags() const { return tags_.data(); }
    std::uint8_t tag_at(qsizetype pos) const;
    qsizetype line_of(qsizetype pos) const;
    const PodBuffer<LogMark> &marks() const { return marks_; }
    // The first mark at or after byte offset `pos`.
    qsizetype first_mark_from(qsizetype pos) const;
    // The runs of line i, with `base` added to every offset.
    std::vector<LogTagRun> line_runs(qsizetype i, qsizetype base) const;

    // Adds UTF-8 `bytes` at the very end, as LogStore::append.
    void append(const QByteArray &bytes, std::uint8_t tag);
    // Replaces bytes [from, to) with `bytes`, as LogStore::replace.
    void replace(qsizetype from, qsizetype to, const QByteArray &bytes);
    // Adds lines after the last one, which must be empty (the text is empty
    // or ends in "\n"): `text` holds count("\n") + 1 lines, the first in
    // place of the empty one, tagged `tags` one a line; `marks` are counted
    // from the start of `text`.
    void join(const char *text, qsizetype n, const std::uint8_t *tags, const LogMark *marks,
              qsizetype mark_count);
    // Removes the first `n` lines, which must end in "\n".
    void drop_front(qsizetype n);
    void clear();

    qsizetype memory_bytes() const
    {
        return text_.capacity() + starts_.capacity() * qsizetype(sizeof(qsizetype))
               + tags_.capacity() + marks_.capacity() * qsizetype(sizeof(LogMark));
    }

private:
    PodBuffer<char> text_;
    PodBuffer<qsizetype> starts_;
    PodBuffer<std::uint8_t> tags_;
    PodBuffer<LogMark> marks_; // by offset
};

} // namespace orvalis
