// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/log/log_lines.h"

namespace orvalis {

namespace {

// Number of "\n" in bytes[0, n).
qsizetype count_line_feeds(const char *bytes, qsizetype n)
{
    qsizetype k = 0;
    if (n <= 0)
        return 0;
    for (const char *p = bytes, *e = bytes + n;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(e - p)))); ++p)
        ++k;
    return k;
}

// Writes, for each "\n" in bytes[0, n), the offset just past it plus `base`.
void fill_starts(qsizetype *out, const char *bytes, qsizetype n, qsizetype base)
{
    if (n <= 0)
        return;
    for (const char *p = bytes, *e = bytes + n;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(e - p)))); ++p)
        *out++ = base + (p - bytes) + 1;
}

} // namespace

qsizetype LogLines::line_of(qsizetype pos) const
{
    const qsizetype *b = starts_.data();
    const qsizetype *e = b + starts_.size();
    return qsizetype(std::upper_bound(b, e, pos) - b) - 1;
}

qsizetype LogLines::first_mark_from(qsizetype pos) const
{
    const LogMark *b = marks_.data();
    const LogMark *e = b + marks_.size();
    return qsizetype(
        std::lower_bound(b, e, pos, [](const LogMark &m, qsizetype p) { return m.at < p; }) - b);
}

std::uint8_t LogLines::tag_at(qsizetype pos) const
{
    const qsizetype line = line_of(pos);
    const qsizetype k = first_mark_from(pos + 1); // marks_[k - 1] is the last one at or before pos
    // The nearest mark counts only if it lies inside this line; one left of the line's start
    // belongs to an earlier line, and the line's own tag holds.
    if (k > 0 && marks_[k - 1].at > starts_[line])
        return marks_[k - 1].tag;
    return tags_[line];
}

std::vector<LogTagRun> LogLines::line_runs(qsizetype i, qsizetype base) const
{
    const qsizetype start = line_start(i);
    const qsizetype end = line_end(i);
    // Starts as one run over the whole line, which each mark then cuts: a line at [10, 20) with a
    // mark at 13 gives [10, 13) and [13, 20).
    std::vector<LogTagRun> out{{base + start, base + end, to_log_tag(tags_[i])}};
    for (qsizetype k = first_mark_from(start + 1); k < marks_.size() && marks_[k].at < end; ++k) {
        out.back().to = base + marks_[k].at;
        out.push_back({base + marks_[k].at, base + end, to_log_tag(marks_[k].tag)});
    }
    return out;
}

void LogLines::append(const QByteArray &bytes, std::uint8_t t)
{
    if (bytes.isEmpty())
        return;
    const qsizetype base = text_.size();
    // An empty last line simply takes the new tag. Otherwise a mark is needed only where text with
    // another tag joins the line; a leading "\n" ends the line and adds no text to it.
    if (base == starts_[starts_.size() - 1])
        tags_.back() = t; // the last line was empty
    else if (bytes.front() != '\n' && tag_at(base - 1) != t)
        marks_.push_back({base, t}); // the text joins the last line's
    text_.append(bytes.constData(), bytes.size());
    const qsizetype k = count_line_feeds(bytes.constData(), bytes.size());
    if (k == 0)
        return;
    fill_starts(starts_.splice(starts_.size(), 0, k), bytes.constData(), bytes.size(), base);
    std::memset(tags_.splice(tags_.size(), 0, k), t, size_t(k));
    // The new last line is empty, so it stays untagged until text arrives.
    if (bytes.endsWith('\n'))
        tags_.back() = NO_LOG_TAG;
}

// Rebuilds the tags of the touched lines from runs and only shifts what lies after them. Replacing
// [1, 4) of "ab\ncd", lines tagged 1 and 2, with "X" gives the runs {0, 1}, {1, 1} and {2, 2}; the
// text becomes "aXd", one line tagged 1 with a mark for 2 at offset 2.
void LogLines::replace(qsizetype from, qsizetype to, const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    const qsizetype delta = n - (to - from);
    // Lines, marks and tags are all looked up in old offsets, so this must come before the first
    // splice.
    const qsizetype l0 = line_of(from);
    const qsizetype l1 = line_of(to);
    const qsizetype first = starts_[l0];
    const qsizetype old_end = line_end(l1);
    const qsizetype old_marks_from = first_mark_from(first);
    const qsizetype old_marks_to = first_mark_from(old_end);

    // The tags over lines l0..l1 once edited, as runs (where each starts and
    // its tag): the text kept before the edit, the inserted text, the text
    // kept after it.
    const std::uint8_t after = tag_at(to);
    // Inserted text continues the tag of the character before it on its line; at a line's start it
    // takes the tag of the text that follows.
    const std::uint8_t inserted = from > first ? tag_at(from - 1) : after;
    std::vector<LogMark> runs;
    if (first < from)
        runs.push_back({first, tags_[l0]});
    for (qsizetype k = old_marks_from; k < old_marks_to && marks_[k].at < from; ++k)
        runs.push_back(marks_[k]);
    if (n > 0)
        runs.push_back({from, inserted});
    // Added even when no text follows, so there is at least one run and the first one starts at
    // `first`.
    runs.push_back({from + n, after});
    for (qsizetype k = first_mark_from(to + 1); k < old_marks_to; ++k)
        runs.push_back({marks_[k].at + delta, marks_[k].tag});

    char *at = text_.splice(from, to - from, n);
    if (n > 0)
        std::memcpy(at, bytes.constData(), size_t(n));

    // Lines l0+1 .. l1 are gone; the "\n"s of the new text open new ones.
    const qsizetype k = count_line_feeds(bytes.constData(), n);
    fill_starts(starts_.splice(l0 + 1, l1 - l0, k), bytes.constData(), n, from);
    // The lines after the edit must be shifted before the loop below, as line_end() reads the next
    // line's start.
    for (qsizetype i = l0 + 1 + k; i < starts_.size(); ++i)
        starts_[i] += delta;

    // Each new line takes the tag of the run its start is in; a run that
    // starts inside a line with another tag becomes a mark.
    std::uint8_t *tags = tags_.splice(l0, l1 - l0 + 1, k + 1);
    std::vector<LogMark> marks;
    size_t r = 0;
    for (qsizetype l = l0; l <= l0 + k; ++l) {
        const qsizetype start = starts_[l];
        const qsizetype end = line_end(l);
        // Moves on to the last run that starts at or before this line.
        while (r + 1 < runs.size() && runs[r + 1].at <= start)
            ++r;
        std::uint8_t current = runs[r].tag;
        tags[l - l0] = current;
        for (size_t j = r + 1; j < runs.size() && runs[j].at < end; ++j) {
            // Neighbouring runs with the same tag merge without a mark, and a run starting at the
            // line's end gets none in this line.
            if (runs[j].tag != current)
                marks.push_back(runs[j]);
            current = runs[j].tag;
        }
    }
    if (!marks.empty() || old_marks_to > old_marks_from)
        std::copy(
            marks.begin(), marks.end(),
            marks_.splice(old_marks_from, old_marks_to - old_marks_from, qsizetype(marks.size())));
    // Marks past the edited lines keep their tags and move with their text.
    for (qsizetype i = old_marks_from + qsizetype(marks.size()); i < marks_.size(); ++i)
        marks_[i].at += delta;
}

void LogLines::join(const char *text, qsizetype n, const std::uint8_t *tags, const LogMark *marks,
                    qsizetype mark_count)
{
    const qsizetype base = text_.size();
    const qsizetype k = count_line_feeds(text, n);
    text_.append(text, n);
    fill_starts(starts_.splice(starts_.size(), 0, k), text, n, base);
    // `tags` holds k + 1 values: the first goes to the empty last line, the other k to the lines
    // opened by the "\n"s.
    tags_.back() = tags[0];
    tags_.append(tags + 1, k);
    for (const LogMark *m = marks, *e = marks + mark_count; m != e; ++m)
        marks_.push_back({m->at + base, m->tag});
}

void LogLines::drop_front(qsizetype n)
{
    if (n <= 0)
        return;
    // Read before the starts are removed. `n` must be below the line count, so at least the last
    // line stays.
    const qsizetype bytes = starts_[n];
    text_.splice(0, bytes, 0);
    starts_.splice(0, n, 0);
    for (qsizetype i = 0; i < starts_.size(); ++i)
        starts_[i] -= bytes;
    tags_.splice(0, n, 0);
    // The lookup uses old offsets, so the marks are cut before they are shifted.
    marks_.splice(0, first_mark_from(bytes), 0);
    for (qsizetype i = 0; i < marks_.size(); ++i)
        marks_[i].at -= bytes;
}

void LogLines::clear()
{
    text_.clear();
    starts_.clear();
    tags_.clear();
    marks_.clear();
    // Even an empty text has one line, starting at 0 and untagged; append() and line_of() rely on
    // that entry.
    starts_.push_back(0);
    tags_.push_back(NO_LOG_TAG);
}

} // namespace orvalis
