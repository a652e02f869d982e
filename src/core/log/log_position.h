// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Places in the activity log's text as an editor sees them: a line and a
// UTF-16 index into it, while the store counts UTF-8 bytes from the start.
// Moving by character treats a surrogate pair as one character.
#include <QString>

#include <compare>

#include "core/log/log_store.h"

namespace orvalis {

// A place in the text: a line and a UTF-16 index into that line.
struct LogPos {
    qsizetype line = 0;
    int col = 0;
    friend bool operator==(const LogPos &, const LogPos &) = default;
    friend auto operator<=>(const LogPos &, const LogPos &) = default;
};

// The end of the last line.
LogPos end_pos(const LogStore &store);
// `p` moved to the nearest place that exists.
LogPos clamp_pos(const LogStore &store, LogPos p);
// The store's byte offset of `p`, and back.
qsizetype offset_of(const LogStore &store, LogPos p);
LogPos pos_of(const LogStore &store, qsizetype offset);
// One character forward (dir > 0) or back, across line ends.
LogPos step_pos(const LogStore &store, LogPos p, int dir);

// Letters, digits and "_" make words.
bool is_word_char(QChar c);
// The word around `p` on its line: [first, second) as columns. Both equal
// `p.col` when `p` is not at or in a word.
std::pair<int, int> word_at(const LogStore &store, LogPos p);

} // namespace orvalis
