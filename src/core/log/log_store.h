#pragma once
// The activity log's text in compact form: one UTF-8 buffer holding the whole
// text, the byte offset where each line starts and one tag byte per line.
// A typical log line costs its own bytes plus 9, so days of lines fit in
// little memory, and appending stays constant-time however long the log is.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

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
    ~PodBuffer() { std::free(data_); }

    T *data() { return data_; }
    const T *data() const { return data_; }
    qsizetype size() const { return size_; }
    qsizetype capacity() const { return cap_; }
    T &operator[](qsizetype i) { return data_[i]; }
    const T &operator[](qsizetype i) const { return data_[i]; }
    T &back() { return data_[size_ - 1]; }

    void push_back(T v)
    {
        reserve_for(1);
        data_[size_++] = v;
    }
    void append(const T *p, qsizetype n)
    {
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

// The log's lines. Line i runs from line_start(i) up to the "\n" that ends
// it (the last line has none), so there is always at least one line, and a
// log whose text ends in "\n" has an empty last line. Positions are byte
// offsets into the UTF-8 text.
class LogStore {
public:
    LogStore() { clear(); }

    qsizetype line_count() const { return starts_.size(); }
    qsizetype byte_size() const { return text_.size(); }
    qsizetype line_start(qsizetype i) const { return starts_[i]; }
    // Byte offset just past the line's text (before its "\n").
    qsizetype line_end(qsizetype i) const
    {
        return i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size();
    }
    QString line(qsizetype i) const { return range(line_start(i), line_end(i)); }
    std::optional<LogTag> line_tag(qsizetype i) const;
    // The line holding byte offset `pos`.
    qsizetype line_of(qsizetype pos) const;

    QString range(qsizetype from, qsizetype to) const;
    QString text() const { return range(0, text_.size()); }

    // Adds `text` at the very end. Every line the text reaches takes `tag`,
    // except the empty line a final "\n" opens and a last line that already
    // holds text (typed by the user), which keeps its own.
    void append(const QString &text, LogTag tag);
    // Replaces the bytes [from, to) with `text` (a user's edit). The lines the
    // edit touches become the lines of the result, all tagged as the text
    // kept before the edit (or, when none is kept before it, after it).
    void replace(qsizetype from, qsizetype to, const QString &text);
    // Empties the log and gives its memory back.
    void clear();

    // Heap bytes held, slack included.
    qsizetype memory_bytes() const
    {
        return text_.capacity() + starts_.capacity() * qsizetype(sizeof(qsizetype))
               + tags_.capacity();
    }

private:
    static constexpr std::uint8_t NO_TAG = 0xff;

    PodBuffer<char> text_;
    PodBuffer<qsizetype> starts_;
    PodBuffer<std::uint8_t> tags_;
};

} // namespace orvalis
