// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/log/log_utf16_index.h"

#include <algorithm>

namespace orvalis {

// Measures one block of lines at a time, onward from the last start known, so starts already found
// cost nothing. `block` must exist in the store, as its first line's byte offset is asked for.
void LogUtf16Index::extend_blocks(qsizetype block)
{
    if (blocks_.empty())
        blocks_.push_back(0);
    while (qsizetype(blocks_.size()) <= block) {
        const qsizetype k = qsizetype(blocks_.size()) - 1;
        blocks_.push_back(
            blocks_.back()
            + utf16_size(store_.line_start(k * BLOCK), store_.line_start((k + 1) * BLOCK)));
    }
}

void LogUtf16Index::load_block(qsizetype block)
{
    if (loaded_ == block)
        return;
    extend_blocks(block);
    const qsizetype first = block * BLOCK;
    const qsizetype last = std::min(first + BLOCK, store_.line_count());
    lines_.clear();
    qsizetype at = blocks_[size_t(block)];
    for (qsizetype i = first; i < last; ++i) {
        lines_.push_back(at);
        // The 1 is the "\n", which line_end leaves out. The last line has none, but the sum after
        // it is not used.
        at += utf16_size(store_.line_start(i), store_.line_end(i)) + 1;
    }
    loaded_ = block;
}

qsizetype LogUtf16Index::size()
{
    if (size_ < 0) {
        const qsizetype last_block = (store_.line_count() - 1) / BLOCK;
        extend_blocks(last_block);
        // The last block may be partly filled, so it is measured up to the end of the text and not
        // to a next block.
        size_ = blocks_[size_t(last_block)]
                + utf16_size(store_.line_start(last_block * BLOCK), store_.byte_size());
    }
    return size_;
}

qsizetype LogUtf16Index::line_start(qsizetype line)
{
    load_block(line / BLOCK);
    return lines_[size_t(line % BLOCK)];
}

qsizetype LogUtf16Index::line_at(qsizetype offset)
{
    if (offset <= 0)
        return 0;
    const qsizetype last_block = (store_.line_count() - 1) / BLOCK;
    extend_blocks(last_block);
    // The last block starting at or before `offset`, then its last line so.
    const auto b = std::upper_bound(blocks_.begin(), blocks_.begin() + last_block + 1, offset);
    const qsizetype block = qsizetype(b - blocks_.begin()) - 1;
    load_block(block);
    const auto l = std::upper_bound(lines_.begin(), lines_.end(), offset);
    return block * BLOCK + qsizetype(l - lines_.begin()) - 1;
}

LogPos LogUtf16Index::pos_at(qsizetype offset)
{
    const qsizetype line = line_at(offset);
    const QString text = store_.line(line);
    // Offsets past the line's text, such as those beyond the end of the log, are held to its end.
    // After "a" and a surrogate pair, column 2 would split the pair and becomes 1.
    int col = int(std::clamp<qsizetype>(offset - line_start(line), 0, text.size()));
    if (col > 0 && col < text.size() && text[col].isLowSurrogate()
        && text[col - 1].isHighSurrogate())
        --col;
    return {line, col};
}

void LogUtf16Index::appended(qsizetype lines_before, const QString &text)
{
    const qsizetype last_block = (lines_before - 1) / BLOCK;
    // New starts can be pushed only onto a table that reaches exactly the old last block; on a
    // shorter one they would land at the wrong index.
    if (size_ < 0 || qsizetype(blocks_.size()) != last_block + 1) {
        // Not kept up: found again when next asked for.
        size_ = -1;
        if (loaded_ >= last_block)
            loaded_ = -1;
        return;
    }
    // The old last line only grows; lines that start inside `text` get their
    // starts now, in the block table and in the loaded block's.
    qsizetype line = lines_before - 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\n'))
            continue;
        ++line;
        // size_ is still the old length here: at 10, appending "ab\n" starts a line at 13. It must
        // not grow until the loop is done.
        const qsizetype start = size_ + i + 1;
        if (line % BLOCK == 0)
            blocks_.push_back(start);
        if (line / BLOCK == loaded_)
            lines_.push_back(start);
    }
    size_ += text.size();
}

void LogUtf16Index::changed_from(qsizetype line)
{
    const qsizetype block = line / BLOCK;
    // A block's start depends on the lines before it only.
    if (qsizetype(blocks_.size()) > block + 1)
        blocks_.resize(size_t(block + 1));
    if (loaded_ >= block)
        loaded_ = -1;
    size_ = -1;
}

void LogUtf16Index::clear()
{
    blocks_.clear();
    size_ = -1;
    loaded_ = -1;
    lines_.clear();
}

} // namespace orvalis
