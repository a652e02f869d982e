// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/log/log_store.h"

#include <zstd.h>

#include <QtGlobal>

namespace orvalis {

namespace {

// The compression level of sealed blocks: the log's lines are so alike that
// higher levels gain little and cost append time.
constexpr int PACK_LEVEL = 3;
// A block holds under 2^24 lines (its runs keep the line in 24 bits): its
// size is capped well below that many bytes.
constexpr qsizetype MAX_BLOCK_BYTES = qsizetype(4) << 20;

} // namespace

// A block can outgrow block_bytes_ by up to half plus one line, yet each line takes at least a
// byte ("\n"). At the 4 MiB cap that is about 6 million lines at most, still inside the 24 bits.
LogStore::LogStore(qsizetype block_bytes)
    : block_bytes_(std::clamp<qsizetype>(block_bytes, 1, MAX_BLOCK_BYTES))
{
}

// The store owns both contexts. Either may still be null, when nothing was ever sealed or opened,
// and zstd's free functions accept that.
LogStore::~LogStore()
{
    ZSTD_freeCCtx(cctx_);
    ZSTD_freeDCtx(dctx_);
}

// ---- finding blocks ----

qsizetype LogStore::block_of_line(qsizetype i) const
{
    const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), i,
                                     [](qsizetype v, const Block &b) { return v < b.first_line; });
    return qsizetype(it - blocks_.begin()) - 1;
}

qsizetype LogStore::block_of_byte(qsizetype pos) const
{
    const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), pos,
                                     [](qsizetype v, const Block &b) { return v < b.first_byte; });
    return std::max<qsizetype>(qsizetype(it - blocks_.begin()) - 1, 0);
}

std::uint8_t LogStore::block_line_tag(const Block &b, qsizetype k)
{
    const auto key = std::uint32_t(k) << 8 | 0xffu;
    const auto it = std::upper_bound(b.runs.begin(), b.runs.end(), key) - 1;
    return std::uint8_t(*it & 0xffu);
}

// ---- the cache of opened blocks ----

const LogStore::Opened *LogStore::cached(std::uint64_t id) const
{
    // Runs under mutex_, since a hit also stamps the slot as newest. The pointer is good only
    // while the lock is held: a later open() may refill that slot.
    for (Opened &o : cache_)
        if (o.id == id) {
            o.used = ++clock_;
            return &o;
        }
    return nullptr;
}

// `out` needs room for b.bytes. Callers hold mutex_, because the one context is shared by all
// reading threads.
void LogStore::decompress(const Block &b, char *out) const
{
    if (!dctx_ && !(dctx_ = ZSTD_createDCtx()))
        throw std::bad_alloc();
    const size_t n = ZSTD_decompressDCtx(dctx_, out, size_t(b.bytes), b.packed.get(),
                                         size_t(b.packed_bytes));
    if (ZSTD_isError(n) || qsizetype(n) != b.bytes)
        qFatal("activity log: a sealed block does not unpack (%s)", ZSTD_getErrorName(n));
}

const LogStore::Opened &LogStore::open(qsizetype b) const
{
    const Block &block = blocks_[size_t(b)];
    if (const Opened *o = cached(block.id))
        return *o;
    // The slot used longest ago gives way. Unused and forgotten slots have used 0, so they are
    // filled before any live one is dropped.
    Opened &o = *std::min_element(cache_.begin(), cache_.end(),
                                  [](const Opened &x, const Opened &y) { return x.used < y.used; });
    // The allocations below may throw; a slot still under its old id would then serve the wrong
    // text.
    o.id = 0; // unused until filled
    o.text.resize(size_t(block.bytes));
    decompress(block, o.text.data());
    o.starts.clear();
    o.starts.reserve(size_t(block.lines));
    o.starts.push_back(0);
    const char *p = o.text.data();
    // Leaving the final "\n" out of the search keeps starts at one entry per line: "a\nb\n" gives
    // 0 and 2, not a third start at 4.
    const char *last = p + block.bytes - 1; // the block's final "\n"
    for (const char *q = p; (q = static_cast<const char *>(std::memchr(q, '\n', size_t(last - q))));
         ++q)
        o.starts.push_back(q - p + 1);
    o.id = block.id;
    o.used = ++clock_;
    return o;
}

void LogStore::forget(std::uint64_t id) const
{
    // The mutex is not recursive, so this must not be called with it held. A reset slot gives up
    // its text and is the next to be refilled.
    const std::lock_guard lock(mutex_);
    for (Opened &o : cache_)
        if (o.id == id)
            o = Opened();
}

// ---- reading ----

LogStore::Span LogStore::sealed_line(qsizetype i) const
{
    // The block table needs no lock, as only the changing functions touch it; the cached starts
    // do. The Span returned holds plain offsets, so it outlives the cache slot.
    const qsizetype b = block_of_line(i);
    const Block &block = blocks_[size_t(b)];
    const qsizetype k = i - block.first_line;
    const std::lock_guard lock(mutex_);
    const Opened &o = open(b);
    // A line ends one byte before the next one starts; the block's last line has no next start and
    // ends before the block's final "\n".
    const qsizetype e = k + 1 < block.lines ? o.starts[size_t(k + 1)] - 1 : block.bytes - 1;
    return {b, k, block.first_byte + o.starts[size_t(k)], block.first_byte + e};
}

LogStore::Span LogStore::sealed_line_at(qsizetype pos) const
{
    const qsizetype b = block_of_byte(pos);
    const Block &block = blocks_[size_t(b)];
    const std::lock_guard lock(mutex_);
    const Opened &o = open(b);
    const auto it = std::upper_bound(o.starts.begin(), o.starts.end(), pos - block.first_byte);
    const auto k = qsizetype(it - o.starts.begin()) - 1;
    const qsizetype e = it != o.starts.end() ? *it - 1 : block.bytes - 1;
    return {b, k, block.first_byte + o.starts[size_t(k)], block.first_byte + e};
}

qsizetype LogStore::line_start(qsizetype i) const
{
    if (i >= tail_line_)
        return tail_byte_ + tail_.line_start(i - tail_line_);
    return sealed_line(i).start;
}

qsizetype LogStore::line_end(qsizetype i) const
{
    if (i >= tail_line_)
        return tail_byte_ + tail_.line_end(i - tail_line_);
    return sealed_line(i).end;
}

// A sealed line is looked up three times here (start, end, text); the cache keeps that from being
// three decompressions.
QString LogStore::line(qsizetype i) const { return range(line_start(i), line_end(i)); }

std::optional<LogTag> LogStore::line_tag(qsizetype i) const
{
    if (i >= tail_line_)
        return to_log_tag(tail_.line_tag(i - tail_line_));
    // Line tags come from the runs, which stay uncompressed, so this neither opens the block nor
    // takes the lock.
    const Block &block = blocks_[size_t(block_of_line(i))];
    return to_log_tag(block_line_tag(block, i - block.first_line));
}

std::optional<LogTag> LogStore::tag_at(qsizetype pos) const
{
    if (pos >= tail_byte_)
        return to_log_tag(tail_.tag_at(pos - tail_byte_));
    const Span line = sealed_line_at(pos);
    const Block &block = blocks_[size_t(line.block)];
    // The last mark at or before pos, if it is on pos's line.
    const auto m = std::upper_bound(block.marks.begin(), block.marks.end(), pos - block.first_byte,
                                    [](qsizetype p, const LogMark &x) { return p < x.at; });
    // Marks cover the whole block, so the one found may sit on an earlier line and say nothing
    // about this one. At the line start itself the line's tag counts, as in line_runs.
    if (m != block.marks.begin() && block.first_byte + std::prev(m)->at > line.start)
        return to_log_tag(std::prev(m)->tag);
    return to_log_tag(block_line_tag(block, line.k));
}

qsizetype LogStore::line_of(qsizetype pos) const
{
    if (pos >= tail_byte_)
        return tail_line_ + tail_.line_of(pos - tail_byte_);
    const Span line = sealed_line_at(pos);
    return blocks_[size_t(line.block)].first_line + line.k;
}

std::vector<LogStore::TagRun> LogStore::line_runs(qsizetype i) const
{
    if (i >= tail_line_)
        return tail_.line_runs(i - tail_line_, tail_byte_);
    const Span line = sealed_line(i);
    const Block &block = blocks_[size_t(line.block)];
    const qsizetype base = block.first_byte;
    // One run over the whole line first; each mark then cuts the last run short and opens another
    // up to the line end. A line at 100 to 110 with a mark at 104 gives 100 to 104 and 104 to 110.
    std::vector<TagRun> out{{line.start, line.end, to_log_tag(block_line_tag(block, line.k))}};
    auto m = std::upper_bound(block.marks.begin(), block.marks.end(), line.start - base,
                              [](qsizetype p, const LogMark &x) { return p < x.at; });
    for (; m != block.marks.end() && base + m->at < line.end; ++m) {
        out.back().to = base + m->at;
        out.push_back({base + m->at, line.end, to_log_tag(m->tag)});
    }
    return out;
}

QString LogStore::range(qsizetype from, qsizetype to) const
{
    // Both ends must fall between characters: a UTF-8 sequence cut in two decodes to replacement
    // characters.
    return QString::fromUtf8(bytes(from, to));
}

template <class Piece> void LogStore::walk(qsizetype from, qsizetype to, Piece piece) const
{
    // With blocks at 0 to 100 and 100 to 180, a walk from 90 to 200 hands out 90 to 100, 100 to
    // 180, then 180 to 200 as the tail. The first block past `to` gives an empty stretch, which
    // ends the walk.
    if (from < tail_byte_)
        for (qsizetype b = block_of_byte(from); b < qsizetype(blocks_.size()); ++b) {
            const Block &block = blocks_[size_t(b)];
            const qsizetype s = std::max(from, block.first_byte);
            const qsizetype e = std::min(to, block.first_byte + block.bytes);
            if (s >= e || !piece(b, s, e))
                return;
        }
    if (to > tail_byte_)
        piece(-1, std::max(from, tail_byte_), to);
}

void LogStore::copy_out(qsizetype b, qsizetype from, qsizetype to, char *out) const
{
    if (b < 0) {
        std::memcpy(out, tail_.data() + (from - tail_byte_), size_t(to - from));
        return;
    }
    const Block &block = blocks_[size_t(b)];
    // Whole blocks not in the cache bypass it, so an export does not push out the blocks in use.
    // Partial reads go through open(), so that many small reads share one decompression.
    const std::lock_guard lock(mutex_);
    // A whole block read once (an export) goes straight to its place.
    if (to - from == block.bytes && !cached(block.id))
        decompress(block, out);
    else
        std::memcpy(out, open(b).text.data() + (from - block.first_byte), size_t(to - from));
}

QByteArray LogStore::bytes(qsizetype from, qsizetype to) const
{
    // The bytes start out uninitialized and walk must fill them all, so the range has to lie
    // within the text.
    QByteArray out(to - from, Qt::Uninitialized);
    char *at = out.data();
    walk(from, to, [&](qsizetype b, qsizetype s, qsizetype e) {
        copy_out(b, s, e, at);
        at += e - s;
        return true;
    });
    return out;
}

void LogStore::read_chunks(qsizetype from, qsizetype to,
                           const std::function<bool(const char *, qsizetype)> &sink) const
{
    // One buffer serves all blocks, so the pointer `sink` gets is good only during the call.
    // copy_out has released the lock by then, and `sink` may read the store itself.
    std::string buffer;
    walk(from, to, [&](qsizetype b, qsizetype s, qsizetype e) {
        if (b < 0)
            return sink(tail_.data() + (s - tail_byte_), e - s);
        buffer.resize(size_t(e - s));
        copy_out(b, s, e, buffer.data());
        return sink(buffer.data(), e - s);
    });
}

qsizetype LogStore::memory_bytes() const
{
    qsizetype n = tail_.memory_bytes() + qsizetype(blocks_.capacity() * sizeof(Block))
                  + qsizetype(scratch_.capacity()) + qsizetype(ZSTD_sizeof_CCtx(cctx_));
    for (const Block &b : blocks_)
        n += b.packed_bytes + qsizetype(b.runs.capacity() * sizeof(std::uint32_t))
             + qsizetype(b.marks.capacity() * sizeof(LogMark));
    // Readers in other threads may be filling the cache or creating dctx_. A context not created
    // yet counts as 0.
    const std::lock_guard lock(mutex_);
    for (const Opened &o : cache_)
        if (o.id)
            n += qsizetype(o.text.capacity() + o.starts.capacity() * sizeof(qsizetype));
    return n + qsizetype(ZSTD_sizeof_DCtx(dctx_));
}

// ---- sealing ----

LogStore::Block LogStore::seal_one(const LogLines &src, qsizetype a, qsizetype b,
                                   qsizetype line_base, qsizetype byte_base)
{
    // Line b's start is the block's end, which takes in the "\n" of line b - 1; b must therefore
    // be a line of src too.
    const qsizetype start = src.line_start(a);
    const qsizetype end = src.line_start(b);
    Block block;
    block.first_line = line_base + a;
    block.first_byte = byte_base + start;
    block.lines = b - a;
    block.bytes = end - start;
    // Ids start at 1, leaving 0 for unused slots, and are not reused even after clear(), so a
    // cached copy can't pass for another block's.
    block.id = ++next_id_;

    if (!cctx_ && !(cctx_ = ZSTD_createCCtx()))
        throw std::bad_alloc();
    // zstd needs this much room for text that does not shrink. The buffer stays for the next
    // block, while the block keeps a copy of exactly n bytes.
    scratch_.resize(ZSTD_compressBound(size_t(block.bytes)));
    const size_t n = ZSTD_compressCCtx(cctx_, scratch_.data(), scratch_.size(), src.data() + start,
                                       size_t(block.bytes), PACK_LEVEL);
    if (ZSTD_isError(n))
        throw std::bad_alloc(); // the only way it fails with room enough for the output
    block.packed.reset(new char[n]);
    std::memcpy(block.packed.get(), scratch_.data(), n);
    block.packed_bytes = qsizetype(n);

    std::vector<std::uint32_t> runs;
    const std::uint8_t *tags = src.line_tags();
    // Line tags 2, 2, 0, 0, 2 become three runs: 0x002, 0x200 and 0x402.
    for (qsizetype l = a; l < b; ++l)
        if (l == a || tags[l] != tags[l - 1])
            runs.push_back(std::uint32_t(l - a) << 8 | tags[l]);
    // Copied in one go, so the block does not keep the slack that push_back leaves behind.
    block.runs.assign(runs.begin(), runs.end());
    const PodBuffer<LogMark> &marks = src.marks();
    // Marks are stored relative to the block, so moving a block later means changing first_line
    // and first_byte alone.
    qsizetype m1 = src.first_mark_from(start);
    qsizetype m2 = src.first_mark_from(end);
    block.marks.reserve(size_t(m2 - m1));
    for (; m1 < m2; ++m1)
        block.marks.push_back({marks[m1].at - start, marks[m1].tag});
    return block;
}

void LogStore::seal(const LogLines &src, qsizetype a, qsizetype b, qsizetype line_base,
                    qsizetype byte_base, std::vector<Block> &out)
{
    // With blocks of 100 and line starts 0, 60, 120, 170 and an end at 210, the cut falls at 120,
    // as 90 bytes remain. Were the end at 160, only 40 would remain and one block would take all.
    // The search starts at a + 1, so even a line longer than a block moves the loop on.
    const qsizetype *starts = src.starts();
    while (a < b) {
        // The first line start a block's worth on, unless what would be
        // left after it is under half a block.
        qsizetype c = qsizetype(
            std::lower_bound(starts + a + 1, starts + b, starts[a] + block_bytes_) - starts);
        if (starts[b] - starts[c] < block_bytes_ / 2)
            c = b;
        out.push_back(seal_one(src, a, c, line_base, byte_base));
        a = c;
    }
}

void LogStore::seal_tail()
{
    // Waiting for two blocks' worth and leaving at least one plain means most appends seal
    // nothing.
    if (tail_.byte_size() < 2 * block_bytes_)
        return;
    // Every line that starts a block or more before the end.
    const qsizetype *starts = tail_.starts();
    // Line n stays in the tail; those before it go. With blocks of 100, a tail of 250 bytes and
    // line starts 0, 80, 140 and 190, the limit is 150, so n is 2: 140 bytes are sealed and 110
    // stay.
    const qsizetype n = qsizetype(std::upper_bound(starts, starts + tail_.line_count(),
                                                   tail_.byte_size() - block_bytes_)
                                  - starts)
                        - 1;
    // One long line reaches past the limit from the tail's start, so there is no whole line to
    // seal before it.
    if (n <= 0)
        return;
    // Read before drop_front, which changes the array `starts` points into.
    const qsizetype bytes = starts[n];
    seal(tail_, 0, n, tail_line_, tail_byte_, blocks_);
    tail_.drop_front(n);
    tail_line_ += n;
    tail_byte_ += bytes;
}

void LogStore::unpack(const Block &b, LogLines &lines) const
{
    std::string text;
    {
        const std::lock_guard lock(mutex_);
        // A block not in the cache is unpacked beside it: replace() is about to discard the block,
        // so caching it would be wasted.
        if (const Opened *o = cached(b.id)) {
            text = o->text;
        } else {
            text.resize(size_t(b.bytes));
            decompress(b, text.data());
        }
    }
    // The extra entry is for the empty line that the block's final "\n" opens.
    std::vector<std::uint8_t> tags(size_t(b.lines + 1), NO_LOG_TAG);
    for (size_t r = 0; r < b.runs.size(); ++r) {
        const size_t from = b.runs[r] >> 8;
        const size_t to = r + 1 < b.runs.size() ? b.runs[r + 1] >> 8 : size_t(b.lines);
        std::fill(tags.begin() + qsizetype(from), tags.begin() + qsizetype(to),
                  std::uint8_t(b.runs[r] & 0xffu));
    }
    lines.join(text.data(), b.bytes, tags.data(), b.marks.data(), qsizetype(b.marks.size()));
}

void LogStore::shift_after(qsizetype b, qsizetype lines, qsizetype bytes)
{
    for (size_t i = size_t(b + 1); i < blocks_.size(); ++i) {
        blocks_[i].first_line += lines;
        blocks_[i].first_byte += bytes;
    }
    tail_line_ += lines;
    tail_byte_ += bytes;
}

// ---- changing ----

void LogStore::append(const QString &text, LogTag tag)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return;
    // The tail holds the log's last line at all times, so appending never has to open a block.
    tail_.append(bytes, std::uint8_t(tag));
    seal_tail();
}

void LogStore::replace(qsizetype from, qsizetype to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (from >= tail_byte_) {
        tail_.replace(from - tail_byte_, to - tail_byte_, bytes);
        seal_tail();
        return;
    }
    // The edit runs from block a into block b, or into the tail (b past the
    // last block). The blocks between hold nothing the edit keeps.
    const qsizetype a = block_of_byte(from);
    // An edit ending exactly where a block or the tail starts takes that part in as well: the "\n"
    // before it is removed, and its first line joins what is left of block a.
    qsizetype b = to >= tail_byte_ ? qsizetype(blocks_.size()) : block_of_byte(to);
    // An edit from block 1 into block 4 drops blocks 2 and 3 without unpacking them; the old block
    // 4 becomes block 2, and `to` moves back by the bytes gone.
    if (b > a + 1) {
        const Block &first_gone = blocks_[size_t(a + 1)];
        const qsizetype next_line = b < qsizetype(blocks_.size()) ? blocks_[size_t(b)].first_line
                                                                  : tail_line_;
        const qsizetype next_byte = b < qsizetype(blocks_.size()) ? blocks_[size_t(b)].first_byte
                                                                  : tail_byte_;
        const qsizetype gone_lines = next_line - first_gone.first_line;
        const qsizetype gone_bytes = next_byte - first_gone.first_byte;
        for (qsizetype i = a + 1; i < b; ++i)
            forget(blocks_[size_t(i)].id);
        blocks_.erase(blocks_.begin() + a + 1, blocks_.begin() + b);
        shift_after(a, -gone_lines, -gone_bytes);
        to -= gone_bytes;
        b = a + 1;
    }

    // Blocks a..b in plain form, edited there.
    const qsizetype line_base = blocks_[size_t(a)].first_line;
    const qsizetype byte_base = blocks_[size_t(a)].first_byte;
    const bool into_tail = b == qsizetype(blocks_.size());
    const qsizetype last = into_tail ? a : b;
    const qsizetype old_lines = blocks_[size_t(last)].first_line + blocks_[size_t(last)].lines
                                - line_base;
    const qsizetype old_bytes = blocks_[size_t(last)].first_byte + blocks_[size_t(last)].bytes
                                - byte_base;
    LogLines lines;
    for (qsizetype i = a; i <= last; ++i) {
        unpack(blocks_[size_t(i)], lines);
        forget(blocks_[size_t(i)].id);
    }
    if (into_tail)
        lines.join(tail_.data(), tail_.byte_size(), tail_.line_tags(), tail_.marks().data(),
                   tail_.marks().size());
    // `lines` starts at block a's first byte, so the positions are counted from there.
    lines.replace(from - byte_base, to - byte_base, bytes);

    // The joined text becomes the new tail, and seal_tail packs its older lines again if it is
    // long enough.
    if (into_tail) {
        blocks_.erase(blocks_.begin() + a, blocks_.end());
        tail_ = std::move(lines);
        tail_line_ = line_base;
        tail_byte_ = byte_base;
        seal_tail();
        return;
    }
    // Still whole lines, ending in the last block's "\n": sealed again.
    std::vector<Block> sealed;
    // `to` is at most the position of the last block's final "\n", so that byte survives the edit.
    // The empty line after it is not part of any block.
    const qsizetype new_lines = lines.line_count() - 1;
    seal(lines, 0, new_lines, line_base, byte_base, sealed);
    blocks_.erase(blocks_.begin() + a, blocks_.begin() + last + 1);
    blocks_.insert(blocks_.begin() + a, std::make_move_iterator(sealed.begin()),
                   std::make_move_iterator(sealed.end()));
    // The new blocks already have their final numbers; those after them and the tail move by the
    // difference. If 900 lines became 902, they move down by 2.
    shift_after(a + qsizetype(sealed.size()) - 1, new_lines - old_lines,
                lines.byte_size() - old_bytes);
}

void LogStore::clear()
{
    // Swapping with an empty vector frees the memory, which clear() on the vector would keep.
    std::vector<Block>().swap(blocks_);
    tail_.clear();
    tail_line_ = tail_byte_ = 0;
    std::vector<char>().swap(scratch_);
    ZSTD_freeCCtx(cctx_);
    // Null makes the next seal create a new context, and keeps the destructor from freeing this
    // one twice.
    cctx_ = nullptr;
    const std::lock_guard lock(mutex_);
    cache_ = {};
    ZSTD_freeDCtx(dctx_);
    dctx_ = nullptr;
}

} // namespace orvalis
