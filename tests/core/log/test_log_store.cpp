// The activity log's store: lines, tags and edits, without any widget.
#include <QtTest>

#include "core/log/log_store.h"
#include "core/log/log_tag.h"

using namespace orvalis;

namespace {

const QString LINE = QStringLiteral("[14:07:09] [192.168.1.11] Ping OK\n");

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
        QCOMPARE(s.line_tag(1), std::nullopt);
        QCOMPARE(s.line_tag(2), LogTag::error);
    }

    void store_keeps_text_that_is_not_ascii()
    {
        LogStore s;
        s.append(QStringLiteral("✖  Errore: è già\n"), LogTag::error);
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
        QTest::newRow("type inside a line") << 1 << 1 << "X"
                                            << "aXa\nbb\ncc\n"
                                            << "oei-";
        QTest::newRow("enter inside a line") << 4 << 4 << "\n"
                                             << "aa\nb\nb\ncc\n"
                                             << "oeei-";
        QTest::newRow("join two lines") << 2 << 3 << ""
                                        << "aabb\ncc\n"
                                        << "oi-";
        QTest::newRow("delete across three lines") << 1 << 7 << ""
                                                   << "ac\n"
                                                   << "o-";
        QTest::newRow("delete whole lines from a line start") << 3 << 8 << ""
                                                              << "aa\n\n"
                                                              << "oi-";
        QTest::newRow("type on the last empty line") << 9 << 9 << "note"
                                                     << "aa\nbb\ncc\nnote"
                                                     << "oei-";
        QTest::newRow("replace a span with lines") << 1 << 4 << "1\n2"
                                                   << "a1\n2b\ncc\n"
                                                   << "ooi-";
        QTest::newRow("delete everything") << 0 << 9 << ""
                                           << ""
                                           << "-";
    }
    void store_edits_split_and_join_lines()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(QString, tags);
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
            QCOMPARE(s.line(i), result.split(QLatin1Char('\n')).at(i));
        }
        QCOMPARE(got, tags);
        // Appending after an edit still goes to the end and keeps lines apart.
        s.append(QStringLiteral("zz\n"), LogTag::ok);
        QVERIFY(s.text().endsWith(QStringLiteral("zz\n")));
        QCOMPARE(s.line(s.line_count() - 2).endsWith(QStringLiteral("zz")), true);
    }

    void store_stays_within_the_memory_budget()
    {
        // A typical line is 34 bytes; the log may spend at most 100 a line.
        LogStore s;
        const int n = 1'000'000;
        for (int i = 0; i < n; ++i)
            s.append(LINE, LogTag::ok);
        QCOMPARE(s.line_count(), n + 1);
        const double per_line = double(s.memory_bytes()) / n;
        qInfo("log store: %.1f bytes per line", per_line);
        QVERIFY2(per_line <= 100, qPrintable(QString::number(per_line)));
        s.clear();
        QVERIFY(s.memory_bytes() < 16 * 1024);
    }

    void empty_edits_of_an_empty_store()
    {
        // Nothing to insert into nothing: no storage is touched at all.
        LogStore s;
        s.replace(0, 0, QString());
        QCOMPARE(s.text(), QString());
        QCOMPARE(s.line_count(), 1);
        s.append(QString(), LogTag::ok);
        s.replace(0, 0, QStringLiteral("x"));
        s.replace(0, 1, QString());
        QCOMPARE(s.text(), QString());
        s.clear();
        s.replace(0, 0, QString());
        QCOMPARE(s.line_count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogStore)
#include "test_log_store.moc"
