// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// UTF-16 offsets into the activity log's whole text, as assistive technology
// counts them, while the store counts UTF-8 bytes. The index keeps, for every
// block of BLOCK lines, the UTF-16 offset where the block's first line
// starts, and the offsets of the lines of one block at a time; it is built
// lazily, kept up on appends and dropped from the first changed block on
// edits. A question about one line costs at most a block's text, never the
// whole log's.
#include <QString>

#include <vector>

#include "core/log/log_position.h"
#include "core/log/log_store.h"

namespace orvalis {

class LogUtf16Index {
public:
    static constexpr qsizetype BLOCK = 256;

    explicit LogUtf16Index(const LogStore &store) : store_(store) {}

    // Length of the whole text.
    qsizetype size();
    // Offset of the start of line `line` (0 <= line < line_count).
    qsizetype line_start(qsizetype line);
    // The line holding `offset` (a line's end, its "\n", belongs to it);
    // offsets past the end give the last line.
    qsizetype line_at(qsizetype offset);
    // A place in the text and its offset, both ways. An offset inside a
    // surrogate pair gives the place before the pair.
    qsizetype offset_of(LogPos p) { return line_start(p.line) + p.col; }
    LogPos pos_at(qsizetype offset);

    // The store got `text` at its end; it had `lines_before` lines.
    void appended(qsizetype lines_before, const QString &text);
    // Lines from `line` on changed (an edit starting on that line).
    void changed_from(qsizetype line);
    // The store was emptied.
    void clear();

private:
    qsizetype utf16_size(qsizetype from_byte, qsizetype to_byte) const
    {
        return store_.range(from_byte, to_byte).size();
    }
    void extend_blocks(qsizetype block);
    void load_block(qsizetype block);

    const LogStore &store_;
    // Start offset of block k's first line, for blocks 0 .. size()-1.
    std::vector<qsizetype> blocks_;
    qsizetype size_ = -1; // -1: unknown
    // Start offsets of the lines of one block, and which block.
    qsizetype loaded_ = -1;
    std::vector<qsizetype> lines_;
};

} // namespace orvalis
