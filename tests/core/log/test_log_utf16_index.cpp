// SPDX-License-Identifier: GPL-3.0-or-later

// UTF-16 offsets of the activity log's lines, as assistive technology counts
// them, against the text itself: for lines of one-, two-, three- and
// four-byte characters, across several blocks of the index, after appends
// that join the last line and after edits that add and remove lines.
#include <QtTest>

#include "core/log/log_store.h"
#include "core/log/log_utf16_index.h"

using namespace orvalis;

namespace {

// Every line start and line agrees with the text, and so does the size.
void check(const LogStore &store, LogUtf16Index &index)
{
    const QString whole = store.text();
    QCOMPARE(index.size(), whole.size());
    qsizetype at = 0;
    for (qsizetype i = 0; i < store.line_count(); ++i) {
        QCOMPARE(index.line_start(i), at);
        QCOMPARE(index.line_at(at), i);
        const qsizetype length = store.line(i).size();
        QCOMPARE(index.line_at(at + length), i); // its line end
        QCOMPARE(index.pos_at(at + length), (LogPos{i, int(length)}));
        at += length + 1;
    }
}

void append(LogStore &store, LogUtf16Index &index, const QString &text)
{
    const qsizetype before = store.line_count();
    store.append(text, LogTag::info);
    index.appended(before, text);
}

} // namespace

class TestLogUtf16Index : public QObject {
    Q_OBJECT
private slots:
    void offsets_match_the_text_data()
    {
        QTest::addColumn<QString>("extra"); // in every line
        QTest::newRow("ascii") << QString();
        QTest::newRow("two bytes") << QStringLiteral("\u00e8\u00e0");
        QTest::newRow("three bytes") << QStringLiteral("\u2014\u2026");
        QTest::newRow("surrogate pairs") << QStringLiteral("\U0001F600\U0001F4BE");
        QTest::newRow("all") << QStringLiteral("\u00e8\u2014\U0001F600x");
    }
    void offsets_match_the_text()
    {
        QFETCH(QString, extra);
        LogStore store;
        LogUtf16Index index(store);
        const int lines = 2 * int(LogUtf16Index::BLOCK) + 5;
        for (int i = 0; i < lines; ++i) {
            append(store, index, QStringLiteral("riga %1 %2\n").arg(i).arg(extra.repeated(i % 4)));
            if (i == 3)
                check(store, index); // built here, kept up by the appends from now on
        }
        check(store, index);

        // Text that joins the last line, then an edit across a block's
        // first line that adds and removes lines.
        append(store, index, QStringLiteral("parziale ") + extra);
        append(store, index, QStringLiteral(" fine\nnuova\n"));
        check(store, index);
        const qsizetype line = LogUtf16Index::BLOCK - 1;
        store.replace(store.line_start(line), store.line_start(line + 3),
                      extra + QStringLiteral("\n\n") + extra);
        index.changed_from(line);
        check(store, index);
        append(store, index, QStringLiteral("coda\n"));
        check(store, index);

        index.clear();
        store.clear();
        check(store, index);
    }

    void an_offset_inside_a_pair_is_the_pair()
    {
        LogStore store;
        LogUtf16Index index(store);
        store.append(QStringLiteral("a\U0001F600b\n"), LogTag::ok);
        QCOMPARE(index.pos_at(2), (LogPos{0, 1}));
        QCOMPARE(index.pos_at(3), (LogPos{0, 3}));
        QCOMPARE(index.pos_at(-5), (LogPos{0, 0}));
        QCOMPARE(index.pos_at(99), (LogPos{1, 0})); // past the end: the end
    }
};

QTEST_MAIN(TestLogUtf16Index)
#include "test_log_utf16_index.moc"
