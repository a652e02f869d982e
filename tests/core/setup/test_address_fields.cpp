// SPDX-License-Identifier: GPL-3.0-or-later

// Rules of the address grid: count from text, columns, default addresses.
#include <QTest>

#include "core/setup/address_fields.h"

using namespace orvalis;

class TestAddressFields : public QObject {
    Q_OBJECT
private slots:
    void count_from_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("whole") << "7" << 7;
        QTest::newRow("spaces around") << " 12 " << 12;
        QTest::newRow("above") << "25" << 20;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-4" << 1;
        QTest::newRow("negative fraction") << "-0.5" << 1;
        QTest::newRow("fraction") << "3.9" << 3;
        QTest::newRow("exponent") << "1e3" << 20;
        QTest::newRow("huge") << "1" + QString(400, QLatin1Char('0')) << 20;
        QTest::newRow("letters") << "abc" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("infinity") << "inf" << 1;
        QTest::newRow("not a number") << "nan" << 1;
        QTest::newRow("trailing junk") << "5x" << 1;
        // Read as decimal text: no rounding to a double, no range limit.
        QTest::newRow("beyond a double") << "1e309" << 20;
        QTest::newRow("beyond a double, long mantissa") << "300001e303" << 20;
        QTest::newRow("just below 20") << "19.99999999999999999" << 19;
        QTest::newRow("just below 20, exponent") << "1999999999999999999e-17" << 19;
        QTest::newRow("huge exponent") << "1e99999999999999999999" << 20;
        QTest::newRow("tiny") << "5e-99999999999999999999" << 1;
        QTest::newRow("negative beyond a double") << "-1e309" << 1;
        QTest::newRow("fraction with exponent") << "0.0125e3" << 12;
        QTest::newRow("leading point") << ".5e1" << 5;
        QTest::newRow("trailing point") << "+7." << 7;
        QTest::newRow("point alone") << "." << 1;
        QTest::newRow("exponent alone") << "e5" << 1;
    }
    void count_from_text()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(parse_address_count(text), count);
    }

    void columns()
    {
        QCOMPARE(grid_columns(1), 2);
        QCOMPARE(grid_columns(6), 2);
        QCOMPARE(grid_columns(7), 3);
        QCOMPARE(grid_columns(20), 3);
    }

    void defaults()
    {
        QCOMPARE(DEFAULT_ADDRESSES.size(), 10);
        QCOMPARE(default_address(0), QStringLiteral("8.8.8.8"));
        QCOMPARE(default_address(9), QStringLiteral("185.228.168.9"));
        QCOMPARE(default_address(10), QStringLiteral("192.168.1.11"));
        QCOMPARE(default_address(19), QStringLiteral("192.168.1.20"));
    }
};

QTEST_GUILESS_MAIN(TestAddressFields)
#include "test_address_fields.moc"
