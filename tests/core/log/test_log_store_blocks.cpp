// SPDX-License-Identifier: GPL-3.0-or-later

// The activity log's store across its sealed blocks: tiny blocks (a few
// bytes) make every case cross block edges, and each result is compared with
// a plain model of the text (one tag a byte) and with a store that never
// seals.
#include <QtTest>

#include <atomic>
#include <random>
#include <thread>

#include "core/log/activity_export.h"
#include "core/log/log_store.h"
#include "core/log/log_tag.h"
#include "tag_letters.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {

// A store that never seals within a test.
constexpr qsizetype NEVER = qsizetype(1) << 30;

// The log as plain bytes with one tag each. The tag of a line feed, and of
// the slot past the end, counts only where its line is empty: it is what
// text typed on that empty line gets. Elsewhere the tag at a line end is
// that of the character before it.
struct Model {
    QByteArray text;
    std::vector<std::optional<LogTag>> tags{std::nullopt}; // one a byte, and the end

    qsizetype line_start_of(qsizetype pos) const
    {
        return pos == 0 ? 0 : text.lastIndexOf('\n', pos - 1) + 1;
    }
    std::optional<LogTag> tag_at(qsizetype pos) const
    {
        const bool line_end = pos == text.size() || text[pos] == '\n';
        return line_end && pos > line_start_of(pos) ? tags[size_t(pos - 1)] : tags[size_t(pos)];
    }
    void append(const QString &s, LogTag tag)
    {
        const QByteArray b = s.toUtf8();
        if (b.isEmpty())
            return;
        tags.pop_back();
        tags.insert(tags.end(), size_t(b.size()), tag);
        tags.push_back(b.endsWith('\n') ? std::nullopt : std::optional<LogTag>(tag));
        text += b;
    }
    void replace(qsizetype from, qsizetype to, const QString &s)
    {
        const QByteArray b = s.toUtf8();
        const std::optional<LogTag> after = tag_at(to);
        const std::optional<LogTag> inserted = from > line_start_of(from) ? tag_at(from - 1)
                                                                          : after;
        tags.erase(tags.begin() + from, tags.begin() + to);
        tags.insert(tags.begin() + from, size_t(b.size()), inserted);
        text.replace(from, to - from, b);
        // Where the kept text resumes, a line that is empty from there on is
        // one the edit emptied: it takes the tag of what followed the edit.
        const qsizetype at = from + b.size();
        if (at == text.size() || text[at] == '\n')
            tags[size_t(at)] = after;
    }
};

// Every reading of `s` against the model and the never-sealing store.
void check(const LogStore &s, const Model &m, const LogStore &plain)
{
    QCOMPARE(s.byte_size(), m.text.size());
    QCOMPARE(s.bytes(0, s.byte_size()), m.text);
    QCOMPARE(s.text(), QString::fromUtf8(m.text));
    QCOMPARE(s.line_count(), m.text.count('\n') + 1);
    QCOMPARE(s.line_count(), plain.line_count());
    QByteArray chunks;
    s.read_chunks(0, s.byte_size(), [&](const char *p, qsizetype n) {
        chunks.append(p, n);
        return true;
    });
    QCOMPARE(chunks, m.text);
    for (qsizetype pos = 0; pos <= m.text.size(); ++pos) {
        QCOMPARE(s.tag_at(pos), m.tag_at(pos));
        QCOMPARE(s.tag_at(pos), plain.tag_at(pos));
        QCOMPARE(s.line_of(pos), plain.line_of(pos));
    }
    for (qsizetype i = 0; i < s.line_count(); ++i) {
        const qsizetype start = s.line_start(i);
        const qsizetype end = s.line_end(i);
        QCOMPARE(start, plain.line_start(i));
        QCOMPARE(end, plain.line_end(i));
        QCOMPARE(s.line_of(start), i);
        QCOMPARE(s.line_of(end), i);
        QCOMPARE(s.line(i), plain.line(i));
        QCOMPARE(s.line_tag(i), m.tag_at(start));
        QCOMPARE(s.line_tag(i), plain.line_tag(i));
        const std::vector<LogStore::TagRun> runs = s.line_runs(i);
        const std::vector<LogStore::TagRun> plain_runs = plain.line_runs(i);
        QCOMPARE(runs.size(), plain_runs.size());
        for (size_t r = 0; r < runs.size(); ++r) {
            QCOMPARE(runs[r].from, plain_runs[r].from);
            QCOMPARE(runs[r].to, plain_runs[r].to);
            QCOMPARE(runs[r].tag, plain_runs[r].tag);
            for (qsizetype pos = runs[r].from; pos < runs[r].to; ++pos)
                QCOMPARE(runs[r].tag, m.tag_at(pos));
        }
    }
}

// One store with tiny blocks, one that never seals and the model, fed the
// same steps.
struct Trio {
    explicit Trio(qsizetype block_bytes) : s(block_bytes), plain(NEVER) {}
    LogStore s;
    LogStore plain;
    Model m;
    void append(const QString &text, LogTag tag)
    {
        s.append(text, tag);
        plain.append(text, tag);
        m.append(text, tag);
    }
    void replace(qsizetype from, qsizetype to, const QString &text)
    {
        s.replace(from, to, text);
        plain.replace(from, to, text);
        m.replace(from, to, text);
    }
    void clear()
    {
        s.clear();
        plain.clear();
        m = Model();
    }
};

// Ten numbered lines, "line 0 ok\n" ... with tags by turns ok, error, info,
// and, on line 3, text typed before its logged text (a mark inside it).
void fill(Trio &t)
{
    for (int i = 0; i < 10; ++i) {
        if (i == 3)
            t.replace(t.s.byte_size(), t.s.byte_size(), QStringLiteral("typed "));
        t.append(QStringLiteral("line %1 \u00e8\n").arg(i), LogTag(i % 3));
    }
}

} // namespace

class TestLogStoreBlocks : public QObject {
    Q_OBJECT
private slots:
    void appends_cross_seals_data()
    {
        QTest::addColumn<qsizetype>("block");
        QTest::addColumn<QStringList>("pieces"); // appended one by one, tags by turns
        QTest::newRow("a line a block")
            << qsizetype(8) << QStringList{"aaaaaaaa\n", "bbbbbbbb\n", "c\n"};
        QTest::newRow("several lines a block")
            << qsizetype(8) << QStringList{"a\n", "b\n", "c\n", "d\n", "e\n", "f\n", "g\n", "h\n",
                                           "i\n", "j\n", "k\n", "l\n", "m\n", "n\n", "o\n"};
        QTest::newRow("one append of many lines")
            << qsizetype(6) << QStringList{"one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\n"};
        QTest::newRow("a line longer than blocks")
            << qsizetype(4) << QStringList{"x\n", QString(50, QLatin1Char('y')) + "\n", "z\n"};
        QTest::newRow("pieces without line ends")
            << qsizetype(5) << QStringList{"ab", "cd\nef", "gh", "\n", "ij\n", "kl", "mn\n"};
        QTest::newRow("text that is not ascii")
            << qsizetype(7) << QStringList{"\u2714 gi\u00e0\n", "\u2716 \U0001F600\n", "\u00e8\n"};
    }
    void appends_cross_seals()
    {
        QFETCH(qsizetype, block);
        QFETCH(QStringList, pieces);
        Trio t(block);
        int turn = 0;
        for (const QString &p : pieces)
            t.append(p, LogTag(turn++ % 5));
        check(t.s, t.m, t.plain);
        QVERIFY(t.s.sealed_blocks() > 0);
        // Appends after the seals still join the last line.
        t.append(QStringLiteral("tail"), LogTag::warning);
        check(t.s, t.m, t.plain);
    }

    // Edits of the ten lines of fill() with blocks of about one line (8
    // bytes) or two (24): from column c0 of line l0 to column c1 of line l1
    // (byte columns), replaced by `text`.
    void edits_across_blocks_data()
    {
        QTest::addColumn<qsizetype>("block");
        QTest::addColumn<int>("l0");
        QTest::addColumn<int>("c0");
        QTest::addColumn<int>("l1");
        QTest::addColumn<int>("c1");
        QTest::addColumn<QString>("text");
        for (qsizetype block : {8, 24}) {
            const QByteArray b = QByteArray::number(block);
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(b + " " + name) << block;
            };
            row("typing inside a sealed line") << 1 << 2 << 1 << 2 << "XY";
            row("deleting inside a sealed line") << 2 << 1 << 2 << 4 << "";
            row("enter inside a sealed line") << 4 << 3 << 4 << 3 << "\n";
            row("pasting lines into a sealed line") << 2 << 3 << 2 << 3 << "p\nq\nr\ns\n";
            row("joining two blocks' lines") << 1 << 9 << 2 << 0 << "";
            row("deleting across two blocks") << 1 << 3 << 2 << 4 << "";
            row("deleting across three blocks") << 1 << 3 << 4 << 2 << "Z";
            row("deleting across many blocks") << 0 << 1 << 8 << 2 << "";
            row("replacing across blocks with lines") << 2 << 2 << 5 << 1 << "m\nn";
            row("deleting from a block into the tail") << 3 << 4 << 9 << 3 << "";
            row("deleting whole lines at a line start") << 2 << 0 << 5 << 0 << "";
            row("typing where the typed text meets the logged") << 3 << 6 << 3 << 6 << "W";
            row("deleting the typed text") << 3 << 0 << 3 << 6 << "";
            row("typing at a line start") << 5 << 0 << 5 << 0 << "S";
            row("deleting everything") << 0 << 0 << 10 << 0 << "";
        }
    }
    void edits_across_blocks()
    {
        QFETCH(qsizetype, block);
        QFETCH(int, l0);
        QFETCH(int, c0);
        QFETCH(int, l1);
        QFETCH(int, c1);
        QFETCH(QString, text);
        Trio t(block);
        fill(t);
        QVERIFY(t.s.sealed_blocks() >= 2);
        check(t.s, t.m, t.plain);
        const qsizetype from = t.plain.line_start(l0) + c0;
        const qsizetype to = t.plain.line_start(l1) + c1;
        t.replace(from, to, text);
        check(t.s, t.m, t.plain);
        // The log goes on: appending and another edit near the start.
        t.append(QStringLiteral("after\n"), LogTag::header);
        t.replace(1, 2, QStringLiteral("\u00e0"));
        check(t.s, t.m, t.plain);
    }

    void lines_are_found_at_block_edges()
    {
        LogStore s(10);
        for (int i = 0; i < 40; ++i)
            s.append(QStringLiteral("l%1\n").arg(i, 3, 10, QLatin1Char('0')), LogTag::ok);
        QVERIFY(s.sealed_blocks() >= 5);
        for (qsizetype i = 0; i < s.line_count(); ++i) {
            QCOMPARE(s.line_start(i), 5 * i);
            QCOMPARE(s.line_end(i), i + 1 < s.line_count() ? 5 * i + 4 : 5 * i);
            for (qsizetype pos = s.line_start(i); pos <= s.line_end(i); ++pos)
                QCOMPARE(s.line_of(pos), i);
        }
        // Read backwards and by jumps, so the cache keeps turning over.
        for (qsizetype i = s.line_count() - 2; i >= 0; i -= 3)
            QCOMPARE(s.line(i), QStringLiteral("l%1").arg(i, 3, 10, QLatin1Char('0')));
        QCOMPARE(s.range(3, 13), QStringLiteral("0\nl001\nl00"));
    }

    void clear_gives_the_blocks_back()
    {
        Trio t(16);
        fill(t);
        fill(t);
        QVERIFY(t.s.sealed_blocks() > 0);
        QVERIFY(!t.s.line(0).isEmpty()); // a block opened
        t.clear();
        QCOMPARE(t.s.sealed_blocks(), 0);
        QVERIFY(t.s.memory_bytes() < 16 * 1024);
        check(t.s, t.m, t.plain);
        fill(t);
        check(t.s, t.m, t.plain);
    }

    void readers_on_two_threads_share_the_cache()
    {
        // The const functions open blocks into the store's cache; two
        // threads reading at once each get their own lines right.
        LogStore s(64);
        QStringList lines;
        for (int i = 0; i < 3000; ++i) {
            lines << QStringLiteral("[00:00:%1] riga %2").arg(i % 60).arg(i);
            s.append(lines.back() + QLatin1Char('\n'), LogTag(i % 5));
        }
        QVERIFY(s.sealed_blocks() > 100);
        std::atomic<int> wrong{0};
        auto read = [&](unsigned seed) {
            std::mt19937 rng(seed);
            for (int k = 0; k < 4000; ++k) {
                const auto i = qsizetype(rng() % 3000);
                const qsizetype start = s.line_start(i);
                if (s.line(i) != lines[i] || s.line_of(start) != i
                    || s.tag_at(start) != LogTag(i % 5)
                    || s.range(start, s.line_end(i)) != lines[i])
                    ++wrong;
            }
        };
        std::thread a(read, 1u), b(read, 2u);
        a.join();
        b.join();
        QCOMPARE(wrong.load(), 0);
    }

    void typical_lines_cost_a_few_bytes()
    {
        // Lines of 20 addresses, a second's worth at a time; what the second
        // 100 000 add to the store (the compression state and the plain
        // tail are there from the start).
        LogStore s;
        qsizetype half = 0;
        for (int i = 0; i < 200'000; ++i) {
            if (i == 100'000)
                half = s.memory_bytes();
            s.append(QStringLiteral("[%1:%2:%3] [192.168.1.%4] Ping OK\n")
                         .arg(i / 20 / 3600 % 24, 2, 10, QLatin1Char('0'))
                         .arg(i / 20 / 60 % 60, 2, 10, QLatin1Char('0'))
                         .arg(i / 20 % 60, 2, 10, QLatin1Char('0'))
                         .arg(10 + i % 20),
                     i % 97 == 5 ? LogTag::error : LogTag::ok);
        }
        const double per_line = double(s.memory_bytes() - half) / 100'000;
        qInfo("%.2f bytes per line", per_line);
        QVERIFY2(per_line < 4, qPrintable(QString::number(per_line)));
    }

    void export_reads_the_store_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral(" \n\t\n  \r\n");
        QTest::newRow("surrounding blanks")
            << QStringLiteral("\n  \n[10:00:00] a\n\n[10:00:01] b  \n\n");
        QTest::newRow("wide spaces at both ends")
            << QStringLiteral("\u3000\u00a0 \u2028x \u2714\u00a0y\u202f\n\u3000");
        QTest::newRow("not ascii at both ends") << QStringLiteral("\u00e8a\nb\u2714");
        QTest::newRow("only wide spaces") << QStringLiteral("\u00a0\u3000\u2029\u0085");
        QTest::newRow("long blank stretches")
            << QString(9000, QLatin1Char(' ')) + "mid\u00e8" + QString(9000, QLatin1Char('\n'));
    }
    void export_reads_the_store()
    {
        QFETCH(QString, text);
        for (qsizetype block : {3, 64, 1 << 20}) {
            LogStore s(block);
            // Line by line, so that blocks fill.
            for (const QString &line : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts))
                s.append(line + QLatin1Char('\n'), LogTag::ok);
            s.replace(s.byte_size() - 1, s.byte_size(), QString()); // the text itself
            QCOMPARE(s.text(), text);
            QCOMPARE(activity_export_bytes(s), activity_export_bytes(text));
        }
    }

    // Random appends and edits (typing, deleting, pasting lines, across
    // block edges) against the model, with a fixed seed.
    void random_edits_match_the_model()
    {
        std::mt19937 rng(20261215);
        const QStringList words = {QStringLiteral("a"),          QStringLiteral("bc"),
                                   QStringLiteral("\n"),         QStringLiteral(" "),
                                   QStringLiteral("\u00e8"),     QStringLiteral("\u2714"),
                                   QStringLiteral("\U0001F600"), QStringLiteral("line\n")};
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        auto some_text = [&](int max_words) {
            QString s;
            for (int k = pick(max_words + 1); k > 0; --k)
                s += words[pick(int(words.size()))];
            return s;
        };
        for (qsizetype block : {5, 13, 40}) {
            Trio t(block);
            qsizetype most_blocks = 0;
            for (int step = 0; step < 400; ++step) {
                const int what = pick(10);
                if (what < 4) {
                    t.append(some_text(4) + QLatin1Char('\n'), LogTag(pick(5)));
                } else if (what < 9) {
                    // A place on a character boundary, as the view makes.
                    auto place = [&] {
                        qsizetype p = pick(int(t.m.text.size() + 1));
                        while (p < t.m.text.size() && (uchar(t.m.text[p]) & 0xc0) == 0x80)
                            --p;
                        return p;
                    };
                    qsizetype from = place();
                    qsizetype to = what == 8 ? from : place();
                    if (from > to)
                        std::swap(from, to);
                    if (pick(3) == 0)
                        to = std::min(t.m.text.size(), from + pick(3)); // a short span
                    while (to < t.m.text.size() && (uchar(t.m.text[to]) & 0xc0) == 0x80)
                        ++to;
                    t.replace(from, to, some_text(3));
                } else if (pick(20) == 0) {
                    t.clear();
                }
                check(t.s, t.m, t.plain);
                most_blocks = std::max(most_blocks, t.s.sealed_blocks());
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(QStringLiteral("block %1, step %2").arg(block).arg(step)));
            }
            QVERIFY(most_blocks > 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestLogStoreBlocks)
#include "test_log_store_blocks.moc"
