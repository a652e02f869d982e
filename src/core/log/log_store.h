// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The activity log's text in compact form. The newest lines are kept plain
// (LogLines: the UTF-8 text, a start offset and a tag byte per line), cheap
// to append to. Once they make up a few tens of KiB, the oldest of them are
// sealed into a block: their text compressed with zstd, and their tags kept
// as runs (where a run of lines with one tag starts) instead of a byte per
// line. A typical line costs a byte or two, so weeks of lines fit in little
// memory, and appending stays constant-time however long the log is.
//
// A sealed block is opened (decompressed, its line starts found) only when
// something reads inside it: the lines on screen, an edit, a search, an
// export. The last few opened blocks are kept in a small cache. An edit that
// touches sealed blocks opens them into plain form, edits that, and seals
// the result again.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/log/log_lines.h"
#include "core/log/log_tag.h"

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

namespace orvalis {

// The log's lines. Line i runs from line_start(i) up to the "\n" that ends
// it (the last line has none), so there is always at least one line, and a
// log whose text ends in "\n" has an empty last line. Positions are byte
// offsets into the UTF-8 text.
//
// The const functions may open blocks into a cache the object owns; they
// take a lock of the object's own for that, so several threads may read one
// store at once (but none may read while another changes it).
class LogStore {
public:
    // Bytes of text sealed into one block, about.
    static constexpr qsizetype DEFAULT_BLOCK_BYTES = 64 * 1024;
    // Opened blocks kept at once.
    static constexpr int CACHED_BLOCKS = 8;

    // `block_bytes` is there for tests, which seal after a few bytes.
    explicit LogStore(qsizetype block_bytes = DEFAULT_BLOCK_BYTES);
    ~LogStore();
    LogStore(const LogStore &) = delete;
    LogStore &operator=(const LogStore &) = delete;

    qsizetype line_count() const { return tail_line_ + tail_.line_count(); }
    qsizetype byte_size() const { return tail_byte_ + tail_.byte_size(); }
    qsizetype line_start(qsizetype i) const;
    // Byte offset just past the line's text (before its "\n").
    qsizetype line_end(qsizetype i) const;
    QString line(qsizetype i) const;
    // The tag of the first character of line i (of an empty line: of what
    // is typed there).
    std::optional<LogTag> line_tag(qsizetype i) const;
    // The tag of the character at byte offset `pos`.
    std::optional<LogTag> tag_at(qsizetype pos) const;
    // The line holding byte offset `pos`.
    qsizetype line_of(qsizetype pos) const;

    // A stretch of one line's text with one tag, in byte offsets.
    using TagRun = LogTagRun;
    // The runs of line i's text, in order; one run for a line with one tag
    // (also when the line is empty).
    std::vector<TagRun> line_runs(qsizetype i) const;

    QString range(qsizetype from, qsizetype to) const;
    QString text() const { return range(0, byte_size()); }
    // The UTF-8 bytes [from, to), without going through UTF-16.
    QByteArray bytes(qsizetype from, qsizetype to) const;
    // Hands the bytes [from, to) to `sink` in order, a stretch at a time
    // (at most a block's worth each), without holding them all at once;
    // stops early when `sink` returns false.
    void read_chunks(qsizetype from, qsizetype to,
                     const std::function<bool(const char *, qsizetype)> &sink) const;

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

    // Heap bytes held, slack, cache and compression state included.
    qsizetype memory_bytes() const;
    // Sealed blocks, for tests and benchmarks.
    qsizetype sealed_blocks() const { return qsizetype(blocks_.size()); }

private:
    struct Block {
        qsizetype first_line = 0;
        qsizetype first_byte = 0;
        qsizetype lines = 0; // each ends in "\n" within the block
        qsizetype bytes = 0;
        std::uint64_t id = 0; // names the block in the cache
        std::unique_ptr<char[]> packed;
        qsizetype packed_bytes = 0;
        // Where each run of lines with one tag starts: (line in the block
        // << 8) | tag. The first starts at line 0.
        std::vector<std::uint32_t> runs;
        std::vector<LogMark> marks; // counted from first_byte
    };
    // A block opened: its text and where each of its lines starts.
    struct Opened {
        std::uint64_t id = 0; // 0: unused
        std::uint64_t used = 0;
        std::string text;
        std::vector<qsizetype> starts;
    };

    // A line of a sealed block: the block, the line's index in it, and its
    // start and end in the whole text.
    struct Span {
        qsizetype block;
        qsizetype k;
        qsizetype start;
        qsizetype end;
    };
    Span sealed_line(qsizetype i) const;
    Span sealed_line_at(qsizetype pos) const;
    qsizetype block_of_line(qsizetype i) const;
    qsizetype block_of_byte(qsizetype pos) const;
    static std::uint8_t block_line_tag(const Block &b, qsizetype k);
    // The cache's copy of block b; the caller holds mutex_.
    const Opened &open(qsizetype b) const;
    const Opened *cached(std::uint64_t id) const;
    void decompress(const Block &b, char *out) const;
    // Calls piece(b, from, to) for each stretch of [from, to) in one block,
    // in order, b -1 for the tail, while it returns true.
    template <class Piece> void walk(qsizetype from, qsizetype to, Piece piece) const;
    // Copies the stretch [from, to) of block b (or the tail) to `out`.
    void copy_out(qsizetype b, qsizetype from, qsizetype to, char *out) const;
    void forget(std::uint64_t id) const;
    // Lines [a, b) of `src`, sealed into blocks of about block_bytes_ each,
    // their first line numbered `line_base` and first byte `byte_base`
    // counted from src's start.
    void seal(const LogLines &src, qsizetype a, qsizetype b, qsizetype line_base,
              qsizetype byte_base, std::vector<Block> &out);
    Block seal_one(const LogLines &src, qsizetype a, qsizetype b, qsizetype line_base,
                   qsizetype byte_base);
    // Seals the older lines of the tail once it holds twice a block.
    void seal_tail();
    // Adds block b's lines to `lines`, whose last line is empty.
    void unpack(const Block &b, LogLines &lines) const;
    void shift_after(qsizetype b, qsizetype lines, qsizetype bytes);

    qsizetype block_bytes_;
    std::vector<Block> blocks_;
    LogLines tail_; // the lines after the blocks, plain
    qsizetype tail_line_ = 0;
    qsizetype tail_byte_ = 0;
    std::uint64_t next_id_ = 0;
    ZSTD_CCtx_s *cctx_ = nullptr;
    std::vector<char> scratch_;

    mutable std::mutex mutex_; // guards what follows
    mutable std::array<Opened, CACHED_BLOCKS> cache_;
    mutable std::uint64_t clock_ = 0;
    mutable ZSTD_DCtx_s *dctx_ = nullptr;
};

} // namespace orvalis
