// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/log/log_position.h"

#include <algorithm>

namespace orvalis {

// Converts between the store's byte offsets and places given as line and column, and moves places
// by character or finds the word around them. Each conversion measures only the part of the line
// before the place. Stepping and word search index the line's text directly, so a place that may
// lie outside the text must go through clamp_pos() first.
LogPos end_pos(const LogStore &store)
{
    const qsizetype last = store.line_count() - 1;
    return {last, int(store.line(last).size())};
}

LogPos clamp_pos(const LogStore &store, LogPos p)
{
    // The line comes first, because its length limits the column.
    p.line = std::clamp<qsizetype>(p.line, 0, store.line_count() - 1);
    p.col = std::clamp(p.col, 0, int(store.line(p.line).size()));
    return p;
}

qsizetype offset_of(const LogStore &store, LogPos p)
{
    // Column 2 of "aé" on a line starting at byte 10 gives 13, as "é" takes two bytes.
    return store.line_start(p.line) + store.line(p.line).left(p.col).toUtf8().size();
}

LogPos pos_of(const LogStore &store, qsizetype offset)
{
    const qsizetype line = store.line_of(offset);
    return {line, int(store.range(store.line_start(line), offset).size())};
}

LogPos step_pos(const LogStore &store, LogPos p, int dir)
{
    const QString s = store.line(p.line);
    // A surrogate without a partner on the line counts as one step.
    if (dir > 0) {
        if (p.col < s.size())
            return {p.line, p.col + (s[p.col].isHighSurrogate() && p.col + 1 < s.size() ? 2 : 1)};
        return p.line + 1 < store.line_count() ? LogPos{p.line + 1, 0} : p;
    }
    if (p.col > 0)
        return {p.line, p.col - (s[p.col - 1].isLowSurrogate() && p.col > 1 ? 2 : 1)};
    return p.line > 0 ? LogPos{p.line - 1, int(store.line(p.line - 1).size())} : p;
}

bool is_word_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

std::pair<int, int> word_at(const LogStore &store, LogPos p)
{
    const QString s = store.line(p.line);
    int from = p.col, to = p.col;
    // Looking back as well as forward also finds a word that ends at `p`.
    while (from > 0 && is_word_char(s[from - 1]))
        --from;
    while (to < s.size() && is_word_char(s[to]))
        ++to;
    return {from, to};
}

} // namespace orvalis
