// SPDX-License-Identifier: GPL-3.0-or-later

// The log's time stamp: the same text a local-time conversion gives, with
// one conversion per second of UTC.
#include <QtTest>

#include <ctime>

#include "core/common/text_format.h"
#include "core/log/log_clock.h"

using namespace orvalis;

using Millis = QList<qint64>;

namespace {

// Sets the process's time zone for the life of the object.
class InZone {
public:
    explicit InZone(const QByteArray &tz)
        : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~InZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

// Whether a test can put the process in the time zone `zone`: through TZ
// and the zone database on POSIX systems. Windows takes its zone from the
// system's settings and ignores TZ, so only the zone in force is there.
bool zone_available(const QByteArray &zone)
{
#ifdef Q_OS_WIN
    return zone == "UTC";
#else
    return zone == "UTC"
           || QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone));
#endif
}

} // namespace

class TestLogClock : public QObject {
    Q_OBJECT
private slots:
    void one_conversion_per_second_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Millis>("calls");
        QTest::addColumn<int>("conversions");
        const qint64 t = 1741183629000; // 2025-03-05 14:07:09 UTC
        // 2025-03-30 01:00:00 UTC: Rome goes from 01:59:59 to 03:00:00.
        const qint64 dst = 1743296400000;
        QTest::newRow("within one second") << QByteArray("UTC") << Millis{t, t + 1, t + 999} << 1;
        QTest::newRow("into the next second")
            << QByteArray("UTC") << Millis{t + 999, t + 1000} << 2;
        QTest::newRow("clock set back")
            << QByteArray("UTC") << Millis{t + 5000, t + 1000, t + 1500} << 2;
        QTest::newRow("to and fro") << QByteArray("UTC") << Millis{t, t + 1000, t + 10} << 3;
        QTest::newRow("before 1970") << QByteArray("UTC") << Millis{-1, -1000, -1001, -1999} << 2;
        QTest::newRow("half-hour zone")
            << QByteArray("Asia/Kolkata") << Millis{t, t + 500, t + 1000} << 2;
        QTest::newRow("summer time starts")
            << QByteArray("Europe/Rome") << Millis{dst - 500, dst - 1, dst, dst + 999} << 2;
    }
    void one_conversion_per_second()
    {
        QFETCH(QByteArray, zone);
        QFETCH(Millis, calls);
        QFETCH(int, conversions);
        if (!zone_available(zone))
            QSKIP("this time zone cannot be set here");
        InZone in(zone);
        LogClock clock;
        for (const qint64 ms : calls)
            QCOMPARE(clock.text_at(ms), clock_time(QDateTime::fromMSecsSinceEpoch(ms)));
        QCOMPARE(clock.conversions(), conversions);
    }

    void summer_time_shows_the_new_hour()
    {
        if (!zone_available("Europe/Rome"))
            QSKIP("this time zone cannot be set here");
        InZone in("Europe/Rome");
        LogClock clock;
        QCOMPARE(clock.text_at(1743296400000 - 1), QString("01:59:59"));
        QCOMPARE(clock.text_at(1743296400000), QString("03:00:00"));
    }
};

QTEST_GUILESS_MAIN(TestLogClock)
#include "test_log_clock.moc"
