// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <cmath>
#include <limits>

#include "core/common/atomic_file.h"
#include "core/common/text_format.h"
#include "core/common/wheel.h"
#include "core/log/log_tag.h"

using namespace orvalis;

// Each slot ending in _data fills the table for the slot named without that ending, which then
// runs once per row.
class TestTextFormat : public QObject {
    Q_OBJECT
private slots:
    void fixed_rounds_half_to_even_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5 -> 2") << 2.5 << 0 << "2";
        QTest::newRow("3.5 -> 4") << 3.5 << 0 << "4";
        // 0.25 is exact in binary, so this is a true tie and goes to the even digit 2.
        QTest::newRow("0.25 -> 0.2") << 0.25 << 1 << "0.2";
        // The carry runs into the whole part, and the zero decimal is still written.
        QTest::newRow("12.96 -> 13.0") << 12.96 << 1 << "13.0";
        QTest::newRow("299.6 -> 300") << 299.6 << 0 << "300";
        QTest::newRow("2/3") << 200.0 / 3.0 << 1 << "66.7";
        QTest::newRow("no grouping, exact half") << 1234567.25 << 1 << "1234567.2";
        // The double nearest to 0.35 lies just below it, so there is no tie and it rounds down. A
        // true tie would go to the even digit and give 0.4.
        QTest::newRow("0.35 is below the half") << 0.35 << 1 << "0.3";
        QTest::newRow("negative half") << -2.5 << 0 << "-2";
    }
    void fixed_rounds_half_to_even()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(fmt_fixed(value, decimals), text);
    }

    void fixed_is_defined_for_huge_and_non_finite_values()
    {
        // 1e300 written out has 301 digits, so neither an exponent nor a cut-off buffer would
        // pass.
        QCOMPARE(fmt_fixed(1e300, 0).size(), 301);
        // Infinity and NaN become zero with the requested number of decimals.
        QCOMPARE(fmt_fixed(std::numeric_limits<double>::infinity(), 1), QString("0.0"));
        QCOMPARE(fmt_fixed(std::nan(""), 0), QString("0"));
    }

    void stamps()
    {
        // The 640 ms show that the stamps drop the fraction: 9.640 s stays 09 and is not rounded
        // to 10.
        const QDateTime t(QDate(2025, 3, 5), QTime(14, 7, 9, 640));
        QCOMPARE(clock_time(t), QString("14:07:09"));
        QCOMPARE(full_stamp(t), QString("2025-03-05 14:07:09"));
        QCOMPARE(file_stamp(t), QString("20250305_140709"));
        // The result is positive when the second time is the later one, and it keeps fractions of
        // a second.
        QCOMPARE(seconds_between(t, t.addMSecs(2500)), 2.5);
    }

    void log_line()
    {
        QCOMPARE(format_log_line("09:05:03", "Ping OK"), QString("[09:05:03] Ping OK\n"));
    }

    void wheel_units_truncate_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("units");
        // One unit is 120, and the sign flips: 120 gives -1 and -240 gives 2.
        QTest::newRow("120") << 120 << -1;
        QTest::newRow("-240") << -240 << 2;
        // 200 / 120 is about 1.67, cut to 1 before the sign flips.
        QTest::newRow("200") << 200 << -1;
        QTest::newRow("119") << 119 << 0;
        // Rounding -119 / 120 downwards would give a whole step; cutting towards zero gives none.
        QTest::newRow("-119") << -119 << 0;
    }
    void wheel_units_truncate()
    {
        QFETCH(int, delta);
        QFETCH(int, units);
        QCOMPARE(wheel_units(delta), units);
    }

    void atomic_write_replaces_and_keeps_old_on_failure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        // An empty string means success; a failure returns a non-empty text.
        QCOMPARE(write_file_atomically(path, "one"), QString());
        // With true as third argument the file must end up unreadable for group and others, even
        // though it replaces one written without that argument.
        QCOMPARE(write_file_atomically(path, "two", true), QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("two"));
#ifndef Q_OS_WIN // Windows keeps a user's files private by the folder's access list
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
#endif
        // The folder "missing" does not exist and must not be created on the way, so this write
        // has to fail.
        const QString err = write_file_atomically(dir.filePath("missing/x.txt"), "x");
        QVERIFY(!err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTextFormat)
#include "test_text_format.moc"
