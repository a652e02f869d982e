// SPDX-License-Identifier: GPL-3.0-or-later

// The activity log's store: lines, tags and edits, without any widget.
#include <QtTest>

#include "core/log/log_store.h"
#include "core/log/log_tag.h"
#include "tag_letters.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {

const QString LINE = QStringLiteral("[14:07:09] [192.168.1.11] Ping OK\n");

// One letter a byte of the store's text: the tag (o e i w h, "-" untagged),
// or the line feed itself.
QString tag_letters(const LogStore &s)
{
    // The loop goes by UTF-8 bytes because tag_at() takes a byte offset; a character of three
    // bytes would give three letters.
    const QByteArray text = s.text().toUtf8();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i)
        out += text[i] == '\n' ? QLatin1Char('\n') : tag_letter(s.tag_at(i));
    return out;
}

// The same from the runs of each line.
QString run_letters(const LogStore &s)
{
    // Reading the tags a second way, through line_runs(), lets the tests hold both readings
    // against one expected string.
    QString out;
    for (qsizetype l = 0; l < s.line_count(); ++l) {
        // The runs leave out the line feeds, so one is put back between each line and the next.
        if (l > 0)
            out += QLatin1Char('\n');
        // An empty line still has a run, but one of no length, which adds no letter.
        for (const LogStore::TagRun &r : s.line_runs(l))
            out += QString(r.to - r.from, tag_letter(r.tag));
    }
    return out;
}

} // namespace

class TestLogStore : public QObject {
    Q_OBJECT
private slots:
    void store_tags_each_line_it_appends()
    {
        LogStore s;
        s.append(QStringLiteral("[09:05:03] Ping OK\n"), LogTag::ok);
        s.append(QStringLiteral("[09:05:04] Timeout\n"), LogTag::error);
        s.append(QStringLiteral("two\nrows\n"), LogTag::header);
        // The appends hold four line feeds, two of them in the header text, and the empty line
        // after the last one counts as the fifth.
        QCOMPARE(s.line_count(), 5);
        QCOMPARE(s.line(0), QStringLiteral("[09:05:03] Ping OK"));
        QCOMPARE(s.line_tag(0), LogTag::ok);
        QCOMPARE(s.line_tag(1), LogTag::error);
        QCOMPARE(s.line_tag(2), LogTag::header);
        QCOMPARE(s.line_tag(3), LogTag::header);
        QCOMPARE(s.line(4), QString());
        QCOMPARE(s.line_tag(4), std::nullopt); // the empty line after the last "\n"
        QCOMPARE(s.text(), QStringLiteral("[09:05:03] Ping OK\n[09:05:04] Timeout\ntwo\nrows\n"));
    }

    void store_line_with_typed_text_keeps_its_tag()
    {
        LogStore s;
        s.append(QStringLiteral("uno\n"), LogTag::ok);
        s.replace(s.byte_size(), s.byte_size(), QStringLiteral("nota"));
        s.append(QStringLiteral("due\n"), LogTag::error);
        s.append(QStringLiteral("tre\n"), LogTag::error);
        QCOMPARE(s.text(), QStringLiteral("uno\nnotadue\ntre\n"));
        // A line's tag is that of its first character, here the typed "n", although "due" further
        // on is tagged error.
        QCOMPARE(s.line_tag(1), std::nullopt);
        QCOMPARE(s.line_tag(2), LogTag::error);
        // The logged text keeps its tag on the typed line.
        QCOMPARE(tag_letters(s), QStringLiteral("ooo\n----eee\neee\n"));
        QCOMPARE(run_letters(s), QStringLiteral("ooo\n----eee\neee\n"));
    }

    void store_keeps_text_that_is_not_ascii()
    {
        LogStore s;
        s.append(QStringLiteral("✖  Errore: è già\n"), LogTag::error);
        // Offsets count bytes: the first mark takes three, so the insertion is at 3. Its UTF-16
        // length of 1 would point inside the character.
        s.replace(s.line_start(0) + QStringLiteral("✖").toUtf8().size(),
                  s.line_start(0) + QStringLiteral("✖").toUtf8().size(), QStringLiteral("✔"));
        QCOMPARE(s.text(), QStringLiteral("✖✔  Errore: è già\n"));
    }

    void store_edits_split_and_join_lines_data()
    {
        // The log "aa\nbb\ncc\n" tagged ok, error, info; bytes [from, to)
        // replaced by `text`.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("tags"); // one letter a line: o e i -, "-" untagged
        QTest::addColumn<QString>("letters"); // one a byte, the line feeds as they are
        // The bytes are "aa" at 0 and 1, "bb" at 3 and 4, "cc" at 6 and 7, line feeds at 2, 5 and
        // 8, and the end at 9. Typed text takes the tag of the character before it on its line,
        // here ok.
        QTest::newRow("type inside a line") << 1 << 1 << "X"
                                            << "aXa\nbb\ncc\n"
                                            << "oei-"
                                            << "ooo\nee\nii\n";
        QTest::newRow("enter inside a line") << 4 << 4 << "\n"
                                             << "aa\nb\nb\ncc\n"
                                             << "oeei-"
                                             << "oo\ne\ne\nii\n";
        QTest::newRow("join two lines") << 2 << 3 << ""
                                        << "aabb\ncc\n"
                                        << "oi-"
                                        << "ooee\nii\n";
        // Bytes 1 to 6 go, which leaves the first "a" and the second "c" on one line, each with
        // its own tag; the line counts as ok because "a" comes first.
        QTest::newRow("delete across three lines") << 1 << 7 << ""
                                                   << "ac\n"
                                                   << "o-"
                                                   << "oi\n";
        QTest::newRow("delete whole lines from a line start") << 3 << 8 << ""
                                                              << "aa\n\n"
                                                              << "oi-"
                                                              << "oo\n\n";
        QTest::newRow("type on the last empty line") << 9 << 9 << "note"
                                                     << "aa\nbb\ncc\nnote"
                                                     << "oei-"
                                                     << "oo\nee\nii\n----";
        QTest::newRow("replace a span with lines") << 1 << 4 << "1\n2"
                                                   << "a1\n2b\ncc\n"
                                                   << "ooi-"
                                                   << "oo\noe\nii\n";
        QTest::newRow("delete everything") << 0 << 9 << ""
                                           << ""
                                           << "-"
                                           << "";
        // With no character before it on the line, the typed text takes the tag of what follows,
        // the error of "bb".
        QTest::newRow("type at a line start") << 3 << 3 << "X"
                                              << "aa\nXbb\ncc\n"
                                              << "oei-"
                                              << "oo\neee\nii\n";
        // The new empty line takes the ok tag of the line it was split from, so text typed there
        // later would be ok too.
        QTest::newRow("enter at a line end") << 2 << 2 << "\n"
                                             << "aa\n\nbb\ncc\n"
                                             << "ooei-"
                                             << "oo\n\nee\nii\n";
    }
    void store_edits_split_and_join_lines()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(QString, tags);
        QFETCH(QString, letters);
        LogStore s;
        s.append(QStringLiteral("aa\n"), LogTag::ok);
        s.append(QStringLiteral("bb\n"), LogTag::error);
        s.append(QStringLiteral("cc\n"), LogTag::info);
        s.replace(from, to, text);
        QCOMPARE(s.text(), result);
        QString got;
        for (qsizetype i = 0; i < s.line_count(); ++i) {
            const auto t = s.line_tag(i);
            got += !t                    ? QLatin1Char('-')
                   : *t == LogTag::ok    ? QLatin1Char('o')
                   : *t == LogTag::error ? QLatin1Char('e')
                                         : QLatin1Char('i');
            // Splitting at line feeds gives one part a line, with an empty one after a final line
            // feed, just as the store counts them.
            QCOMPARE(s.line(i), result.split(QLatin1Char('\n')).at(i));
        }
        QCOMPARE(got, tags);
        QCOMPARE(tag_letters(s), letters);
        QCOMPARE(run_letters(s), letters);
        // Appending after an edit still goes to the end and keeps lines apart.
        s.append(QStringLiteral("zz\n"), LogTag::ok);
        QVERIFY(s.text().endsWith(QStringLiteral("zz\n")));
        // The appended text ends in a line feed, so its line is the last but one. Only the ending
        // is compared, since "zz" joins whatever the edit left on the last line: "notezz" after
        // typing "note" there.
        QCOMPARE(s.line(s.line_count() - 2).endsWith(QStringLiteral("zz")), true);
    }

    // A line holding typed text and a logged line, "aa\nnnee\ncc\n" (n typed,
    // untagged), edited in and around it: every character keeps its tag.
    void store_keeps_tags_within_a_line_through_edits_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("letters");
        // Here "nn" is at 3 and 4, "ee" at 5 and 6, line feeds at 2, 7 and 10. The edit adds two
        // bytes, so the place where the tags meet has to move from 5 to 7.
        QTest::newRow("edit before it moves it") << 0 << 1 << "XYZ"
                                                 << "XYZa\nnnee\ncc\n"
                                                 << "oooo\n--ee\nii\n";
        QTest::newRow("line end before it deleted") << 2 << 3 << ""
                                                    << "aannee\ncc\n"
                                                    << "oo--ee\nii\n";
        // At 5 the character before is a typed "n" and the one after a logged "e"; the one before
        // decides, so "X" is untagged.
        QTest::newRow("typed where the tags meet") << 5 << 5 << "X"
                                                   << "aa\nnnXee\ncc\n"
                                                   << "oo\n---ee\nii\n";
        QTest::newRow("typed inside the logged text") << 6 << 6 << "X"
                                                      << "aa\nnneXe\ncc\n"
                                                      << "oo\n--eee\nii\n";
        // The second half starts right at the logged text, so its line is error from the first
        // character on, with no untagged run left in front.
        QTest::newRow("enter where the tags meet") << 5 << 5 << "\n"
                                                   << "aa\nnn\nee\ncc\n"
                                                   << "oo\n--\nee\nii\n";
        QTest::newRow("typed text deleted") << 3 << 5 << ""
                                            << "aa\nee\ncc\n"
                                            << "oo\nee\nii\n";
        QTest::newRow("logged text deleted") << 5 << 7 << ""
                                             << "aa\nnn\ncc\n"
                                             << "oo\n--\nii\n";
        // Bytes 4 and 5 are one typed and one logged character. "Y" follows the "n" at 3, so it is
        // untagged, and the tags now meet at 5.
        QTest::newRow("span across the meeting replaced") << 4 << 6 << "Y"
                                                          << "aa\nnYe\ncc\n"
                                                          << "oo\n--e\nii\n";
        QTest::newRow("line end after it deleted") << 7 << 8 << ""
                                                   << "aa\nnneecc\n"
                                                   << "oo\n--eeii\n";
    }
    void store_keeps_tags_within_a_line_through_edits()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(QString, letters);
        LogStore s;
        s.append(QStringLiteral("aa\n"), LogTag::ok);
        s.replace(3, 3, QStringLiteral("nn"));
        s.append(QStringLiteral("ee\n"), LogTag::error);
        s.append(QStringLiteral("cc\n"), LogTag::info);
        // The starting state is checked before the edit, so a mistake in building the mixed line
        // is not taken for one in replace(). Writing "n" for the untagged bytes keeps the string
        // like the text.
        QCOMPARE(tag_letters(s), QStringLiteral("oo\nnnee\nii\n").replace('n', '-'));
        s.replace(from, to, text);
        QCOMPARE(s.text(), result);
        QCOMPARE(tag_letters(s), letters);
        QCOMPARE(run_letters(s), letters);
        // The line's tag has to be that of its first run; front() relies on line_runs() giving at
        // least one run even for an empty line.
        for (qsizetype l = 0; l < s.line_count(); ++l)
            QCOMPARE(s.line_tag(l), s.line_runs(l).front().tag);
    }

    void store_stays_within_the_memory_budget()
    {
        // A typical line is 34 bytes; the log may spend at most 100 a line.
        LogStore s;
        const int n = 1'000'000;
        for (int i = 0; i < n; ++i)
            s.append(LINE, LogTag::ok);
        QCOMPARE(s.line_count(), n + 1);
        // The whole store is divided by the lines, so fixed costs count too, but over a million
        // lines they hardly weigh.
        const double per_line = double(s.memory_bytes()) / n;
        qInfo("log store: %.1f bytes per line", per_line);
        QVERIFY2(per_line <= 100, qPrintable(QString::number(per_line)));
        s.clear();
        // Clearing has to give the storage back and not just reset the counts: 16 KiB is less than
        // 500 of these lines take as plain text.
        QVERIFY(s.memory_bytes() < 16 * 1024);
    }

    void empty_edits_of_an_empty_store()
    {
        // Nothing to insert into nothing: no storage is touched at all.
        LogStore s;
        s.replace(0, 0, QString());
        QCOMPARE(s.text(), QString());
        // A store without text still has one empty line, so the count does not fall to 0.
        QCOMPARE(s.line_count(), 1);
        s.append(QString(), LogTag::ok);
        // Typing a character and deleting it brings the store back to empty by way of a real edit,
        // a different path from never having held text.
        s.replace(0, 0, QStringLiteral("x"));
        s.replace(0, 1, QString());
        QCOMPARE(s.text(), QString());
        s.clear();
        // The same empty edit once more, now on a store emptied by clear().
        s.replace(0, 0, QString());
        QCOMPARE(s.line_count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogStore)
#include "test_log_store.moc"
