// SPDX-License-Identifier: GPL-3.0-or-later

// Places in the log's text: UTF-16 columns against the store's UTF-8 byte
// offsets, moving by character across line ends and surrogate pairs, words.
#include <QtTest>

#include "core/log/log_position.h"
#include "core/log/log_store.h"

using namespace orvalis;

namespace {

// "ab\n" + "—…x\n" + "😀y" (an em dash and an ellipsis take 3 UTF-8 bytes
// and one UTF-16 unit each; the emoji takes 4 bytes and two units).
const LogStore &sample()
{
    static LogStore s;
    // An empty store already counts one line, so more than one means an earlier call has filled
    // it; without this check each call would append the sample again and move its end.
    if (s.line_count() > 1)
        return s;
    s.append(QStringLiteral("ab\n"), LogTag::ok);
    s.append(QStringLiteral("\u2014\u2026x\n"), LogTag::error);
    s.append(QStringLiteral("\U0001F600y"), LogTag::info);
    return s;
}

} // namespace

class TestLogPosition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offsets_and_positions_agree_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("offset");
        QTest::newRow("start") << 0 << 0 << 0;
        QTest::newRow("end of first line") << 0 << 2 << 2;
        QTest::newRow("start of second line") << 1 << 0 << 3;
        QTest::newRow("after the dash") << 1 << 1 << 6;
        QTest::newRow("after the ellipsis") << 1 << 2 << 9;
        QTest::newRow("end of second line") << 1 << 3 << 10;
        QTest::newRow("start of last line") << 2 << 0 << 11;
        QTest::newRow("after the emoji") << 2 << 2 << 15;
        QTest::newRow("end") << 2 << 3 << 16;
    }
    void offsets_and_positions_agree()
    {
        QFETCH(int, line);
        QFETCH(int, col);
        QFETCH(int, offset);
        const LogStore &s = sample();
        QCOMPARE(offset_of(s, LogPos{line, col}), qsizetype(offset));
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(pos_of(s, offset), (LogPos{line, col}));
    }

    void stepping_by_character_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("to_line");
        QTest::addColumn<int>("to_col");
        QTest::newRow("forward within a line") << 0 << 0 << 1 << 0 << 1;
        QTest::newRow("forward over a line end") << 0 << 2 << 1 << 1 << 0;
        QTest::newRow("back over a line end") << 1 << 0 << -1 << 0 << 2;
        // The emoji fills columns 0 and 1, so one step goes from 0 to 2 and does not rest between
        // its halves.
        QTest::newRow("forward over a surrogate pair") << 2 << 0 << 1 << 2 << 2;
        QTest::newRow("back over a surrogate pair") << 2 << 2 << -1 << 2 << 0;
        QTest::newRow("back at the start stays") << 0 << 0 << -1 << 0 << 0;
        QTest::newRow("forward at the end stays") << 2 << 3 << 1 << 2 << 3;
    }
    void stepping_by_character()
    {
        QFETCH(int, line);
        QFETCH(int, col);
        QFETCH(int, dir);
        QFETCH(int, to_line);
        QFETCH(int, to_col);
        QCOMPARE(step_pos(sample(), LogPos{line, col}, dir), (LogPos{to_line, to_col}));
    }

    void clamping_and_the_end()
    {
        const LogStore &s = sample();
        QCOMPARE(end_pos(s), (LogPos{2, 3}));
        // A line past the last gives the end of the text; a column past its line's end, as in {0,
        // 7}, keeps the line and is cut to 2, before the line feed.
        QCOMPARE(clamp_pos(s, LogPos{9, 9}), (LogPos{2, 3}));
        QCOMPARE(clamp_pos(s, LogPos{-1, -4}), (LogPos{0, 0}));
        QCOMPARE(clamp_pos(s, LogPos{0, 7}), (LogPos{0, 2}));
        const LogStore empty;
        QCOMPARE(end_pos(empty), (LogPos{0, 0}));
        QCOMPARE(step_pos(empty, LogPos{}, 1), (LogPos{}));
    }

    void words_around_a_place()
    {
        LogStore s;
        s.append(QStringLiteral("[14:07:09] [host_1.x] Ping OK\n"), LogTag::ok);
        // The pair is the word's first column and the one past its last. "[14:07:09] [" fills
        // columns 0 to 11, so "host_1" is 12 to 18: the underscore belongs to the word and the dot
        // ends it.
        QCOMPARE(word_at(s, LogPos{0, 14}), (std::pair{12, 18})); // inside "host_1"
        QCOMPARE(word_at(s, LogPos{0, 12}), (std::pair{12, 18})); // at its start
        QCOMPARE(word_at(s, LogPos{0, 11}), (std::pair{11, 11})); // on "["
        // Column 29 is the line's end and has no character of its own, so the word before it
        // counts.
        QCOMPARE(word_at(s, LogPos{0, 29}), (std::pair{27, 29})); // end of "OK"
    }
};

QTEST_GUILESS_MAIN(TestLogPosition)
#include "test_log_position.moc"
