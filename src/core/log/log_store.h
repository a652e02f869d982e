#pragma once
// The activity log's text in compact form: one UTF-8 buffer holding the whole
// text, the byte offset where each line starts and one tag byte per line,
// the tag of the line's first character. A line whose text has more than one
// tag (a logged line that joined text the user typed, or lines the user
// joined) also has a mark where each further tag starts; marks come only
// from such edits, so a typical log line costs its own bytes plus 9, days of
// lines fit in little memory, and appending stays constant-time however long
// the log is.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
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
    // The tag of the first character of line i (of an empty line: of what
    // is typed there).
    std::optional<LogTag> line_tag(qsizetype i) const;
    // The tag of the character at byte offset `pos`.
    std::optional<LogTag> tag_at(qsizetype pos) const { return to_tag(raw_tag_at(pos)); }
    // The line holding byte offset `pos`.
    qsizetype line_of(qsizetype pos) const;

    // A stretch of one line's text with one tag, in byte offsets.
    struct TagRun {
        qsizetype from;
        qsizetype to;
        std::optional<LogTag> tag;
    };
    // The runs of line i's text, in order; one run for a line with one tag
    // (also when the line is empty).
    std::vector<TagRun> line_runs(qsizetype i) const;

    QString range(qsizetype from, qsizetype to) const;
    QString text() const { return range(0, text_.size()); }

    // Adds `text` at the very end, tagged over exactly its own characters:
    // when the last line already holds text (typed by the user, or a line
    // whose line end was deleted) the text joins that line and keeps its
    // tag. The empty line a final "\n" opens is untagged.
    void append(const QString &text, LogTag tag);
    // Replaces the bytes [from, to) with `text` (a user's edit). The text
    // kept keeps its tags; the inserted text takes the tag of the character
    // before it on its line, or, at a line start, of the one after it.
    void replace(qsizetype from, qsizetype to, const QString &text);
    // Empties the log and gives its memory back.
    void clear();

    // Heap bytes held, slack included.
    qsizetype memory_bytes() const
    {
        return text_.capacity() + starts_.capacity() * qsizetype(sizeof(qsizetype))
               + tags_.capacity() + marks_.capacity() * qsizetype(sizeof(Mark));
    }

private:
    static constexpr std::uint8_t NO_TAG = 0xff;

    // Where a tag starts inside a line: after the line's first character and
    // before its line end, with another tag than the text just before it.
    struct Mark {
        qsizetype at;
        std::uint8_t tag;
    };

    static std::optional<LogTag> to_tag(std::uint8_t t)
    {
        return t == NO_TAG ? std::nullopt : std::optional<LogTag>(LogTag(t));
    }
    std::uint8_t raw_tag_at(qsizetype pos) const;
    // The first mark at or after byte offset `pos`.
    qsizetype first_mark_from(qsizetype pos) const;

    PodBuffer<char> text_;
    PodBuffer<qsizetype> starts_;
    PodBuffer<std::uint8_t> tags_;
    PodBuffer<Mark> marks_; // by offset
};

} // namespace orvalis
