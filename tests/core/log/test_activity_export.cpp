// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include "core/common/dialogs.h"
#include "core/common/text_format.h"
#include "core/log/activity_export.h"

using namespace orvalis;

// Checks the exported bytes, the proposed file name and the dialog filters separately, without
// writing a file or opening a dialog.
class TestActivityExport : public QObject {
    Q_OBJECT
private slots:
    void bytes_are_trimmed_with_native_line_ends_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // with "\n" line ends
        QTest::newRow("empty") << QString() << QString();
        // Tabs and carriage returns count as blanks too, and nothing is left, not even a line end.
        QTest::newRow("blank") << QStringLiteral(" \n\t\n  \r\n") << QString();
        // The final line end is trimmed as well, so the exported text ends right after its last
        // character.
        QTest::newRow("one line") << QStringLiteral("[10:00:00] a\n")
                                  << QStringLiteral("[10:00:00] a");
        // Only the two ends of the text are trimmed: the empty line between the entries stays,
        // while the blanks after "b" go because nothing follows them.
        QTest::newRow("surrounding blanks")
            << QStringLiteral("\n  \n[10:00:00] a\n\n[10:00:01] b  \n\n")
            << QStringLiteral("[10:00:00] a\n\n[10:00:01] b");
        QTest::newRow("inner spaces kept") << QStringLiteral("  a  b  ") << QStringLiteral("a  b");
        QTest::newRow("utf-8") << QStringLiteral("\u2714 citt\u00e0\n")
                               << QStringLiteral("\u2714 citt\u00e0");
    }
    void bytes_are_trimmed_with_native_line_ends()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Converting the expected text lets one table with "\n" serve systems with different line
        // ends.
        QCOMPARE(activity_export_bytes(text), to_native_line_ends(expected).toUtf8());
    }

    void proposed_name_uses_the_file_stamp()
    {
        QCOMPARE(activity_export_name(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9))),
                 QStringLiteral("attivita_20250305_140709.txt"));
        // Midnight shows that leading zeros stay, which keeps the stamp at a fixed length.
        QCOMPARE(activity_export_name(QDateTime(QDate(2026, 12, 31), QTime(0, 0, 0))),
                 QStringLiteral("attivita_20261231_000000.txt"));
    }

    void filters_are_text_then_all()
    {
        const QList<FileFilter> f = activity_export_filters();
        QCOMPARE(f.size(), 2);
        QCOMPARE(f[0].name, QStringLiteral("File di testo"));
        QCOMPARE(f[0].pattern, QStringLiteral("*.txt"));
        QCOMPARE(f[1].name, QStringLiteral("Tutti i file"));
        QCOMPARE(f[1].pattern, QStringLiteral("*.*"));
    }
};

// Unlike the guiless tests, QTEST_MAIN starts a GUI application when Qt's GUI modules are linked,
// so a machine without a display needs a platform such as offscreen.
QTEST_MAIN(TestActivityExport)
#include "test_activity_export.moc"
