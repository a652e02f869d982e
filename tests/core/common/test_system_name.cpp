// SPDX-License-Identifier: GPL-3.0-or-later

// The system's name, and the tests of it that choose each system's branch.
#include <QtTest>

#include "core/common/system_name.h"

using namespace orvalis;

// The names() rows pass fixed strings, so the Windows and macOS answers are both checked on
// whichever system runs the test; the first slot ties them to the real system.
class TestSystemName : public QObject {
    Q_OBJECT
private slots:
    void this_system_is_named()
    {
#if defined(Q_OS_WIN)
        QCOMPARE(system_name(), QStringLiteral("Windows"));
#elif defined(Q_OS_LINUX)
        QCOMPARE(system_name(), QStringLiteral("linux"));
#else
        QVERIFY(!system_name().isEmpty());
#endif
        // Holds on each platform: on Linux productType() names the distribution, so both sides are
        // false.
        QCOMPARE(is_windows(system_name()), QSysInfo::productType() == QLatin1String("windows"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<bool>("macos");
        QTest::newRow("Windows") << "Windows" << true << false;
        QTest::newRow("any case") << "WINDOWS" << true << false;
        // "darwin" contains "win", so a substring search would wrongly take it for Windows.
        QTest::newRow("darwin") << "darwin" << false << true;
        QTest::newRow("Darwin") << "Darwin" << false << true;
        QTest::newRow("linux") << "linux" << false << false;
        QTest::newRow("freebsd") << "freebsd" << false << false;
        // The whole name has to match; a name that merely starts with "windows" does not count.
        QTest::newRow("a longer name") << "windows nt" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, windows);
        QFETCH(bool, macos);
        QCOMPARE(is_windows(name), windows);
        QCOMPARE(is_macos(name), macos);
    }
};

QTEST_GUILESS_MAIN(TestSystemName)
#include "test_system_name.moc"
