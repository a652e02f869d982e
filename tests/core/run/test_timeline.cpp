// SPDX-License-Identifier: GPL-3.0-or-later

// The run timeline: active time to buckets, pauses, an early stop, the
// open axis that folds for durations too long to draw, outages and texts.
#include <QtTest>

#include <cmath>
#include <limits>

#include "core/run/run_session.h"
#include "core/run/timeline.h"
#include "core/setup/form_check.h"

using namespace orvalis;

namespace {

QDateTime t0() { return QDateTime(QDate(2025, 3, 5), QTime(9, 30, 0)); }
QDateTime at(double sec) { return t0().addMSecs(qRound64(sec * 1000.0)); }

constexpr int N = RunTimeline::BUCKETS;

// A probe: sent at `sec` of active time, fine or not.
struct Probe {
    double sec;
    bool ok;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Probe>)
Q_DECLARE_METATYPE(TimelineShade)

class TestTimeline : public QObject {
    Q_OBJECT
private slots:
    // ---- axis: which durations are drawn to scale ----

    void axis_from_duration_data()
    {
        QTest::addColumn<double>("duration_sec");
        QTest::addColumn<bool>("open");
        QTest::addColumn<double>("axis_sec");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("two hours") << 7200.0 << false << 7200.0;
        QTest::newRow("one second") << 1.0 << false << 1.0;
        QTest::newRow("a day, the longest to scale") << 86400.0 << false << 86400.0;
        QTest::newRow("a day and a second") << 86401.0 << true << 64.0;
        QTest::newRow("1e300 minutes")
            << *parse_duration_minutes(QStringLiteral("1e300")) * 60.0 << true << 64.0;
        QTest::newRow("infinite") << inf << true << 64.0;
        QTest::newRow("not a number") << std::nan("") << true << 64.0;
        QTest::newRow("zero") << 0.0 << true << 64.0;
        QTest::newRow("negative") << -5.0 << true << 64.0;
    }
    void axis_from_duration()
    {
        QFETCH(double, duration_sec);
        QFETCH(bool, open);
        QFETCH(double, axis_sec);
        const RunTimeline t(3, duration_sec, t0());
        QCOMPARE(t.open_axis(), open);
        QCOMPARE(t.axis_seconds(), axis_sec);
        QCOMPARE(t.bucket_seconds(), axis_sec / N);
    }

    // ---- probes into buckets ----

    void probe_lands_in_its_bucket_data()
    {
        // 1 024 s over 1 024 buckets: one second each, exact in binary.
        QTest::addColumn<double>("sec");
        QTest::addColumn<int>("bucket");
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("just before the first edge") << 0.999 << 0;
        QTest::newRow("on the first edge") << 1.0 << 1;
        QTest::newRow("middle") << 511.5 << 511;
        QTest::newRow("on the last edge") << 1023.0 << 1023;
        QTest::newRow("at the end") << 1024.0 << 1023;
        QTest::newRow("past the end") << 5000.0 << 1023;
        QTest::newRow("before the start") << -3.0 << 0;
        QTest::newRow("not a number") << std::nan("") << 0;
    }
    void probe_lands_in_its_bucket()
    {
        QFETCH(double, sec);
        QFETCH(int, bucket);
        RunTimeline t(2, 1024.0, t0());
        QCOMPARE(t.bucket_of(sec), bucket);
        const TimelineChange c = t.add_probe(1, sec, false);
        QVERIFY(!c.all);
        QCOMPARE(c.first, bucket);
        QCOMPARE(t.bucket(1, bucket).probes, 1u);
        QCOMPARE(t.bucket(1, bucket).failed, 1u);
        QCOMPARE(t.counts(1, 0, N).probes, 1);
        QCOMPARE(t.counts(0, 0, N).probes, 0); // the other row is untouched
    }

    void shade_of_ranges_data()
    {
        // 1 024 s, one-second buckets; `limit` is the time reached.
        QTest::addColumn<std::vector<Probe>>("probes");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        QTest::addColumn<TimelineShade>("shade");
        const std::vector<Probe> mixed{{10.0, true}, {11.0, false}, {12.0, true}};
        QTest::newRow("nothing yet")
            << std::vector<Probe>{} << 5.0 << 0 << 4 << TimelineShade::none;
        QTest::newRow("all fine") << mixed << 20.0 << 10 << 11 << TimelineShade::ok;
        QTest::newRow("one failed among fine")
            << mixed << 20.0 << 10 << 13 << TimelineShade::failed;
        QTest::newRow("standing, not reached yet")
            << std::vector<Probe>{{10.5, true}} << 5.0 << 11 << 12 << TimelineShade::none;
        QTest::newRow("after the last, reached, nothing stands")
            << mixed << 20.0 << 14 << 15 << TimelineShade::none;
        // Sent within bucket 10, it stands over some of bucket 11 too.
        QTest::newRow("between probes, reached")
            << std::vector<Probe>{{10.5, false}} << 20.0 << 11 << 12 << TimelineShade::failed;
    }
    void shade_of_ranges()
    {
        QFETCH(std::vector<Probe>, probes);
        QFETCH(double, limit);
        QFETCH(int, first);
        QFETCH(int, end);
        QFETCH(TimelineShade, shade);
        RunTimeline t(1, 1024.0, t0());
        for (const Probe &p : probes)
            t.add_probe(0, p.sec, p.ok);
        t.set_now(limit);
        QCOMPARE(t.shade(0, first, end), shade);
    }

    void result_stands_for_one_second()
    {
        // 64 s: sixteen buckets a second.
        RunTimeline t(1, 64.0, t0());
        const TimelineChange c = t.add_probe(0, 2.0, true);
        QCOMPARE(c.first, 32);
        QCOMPARE(c.last, 47);
        t.set_now(10.0);
        QCOMPARE(t.shade(0, 33, 48), TimelineShade::ok);
        QCOMPARE(t.shade(0, 48, 49), TimelineShade::none);
        QCOMPARE(t.counts(0, 33, 48).probes, 0); // counted only where it was sent
    }

    // ---- pauses, early stop ----

    void pause_in_the_middle_is_left_out()
    {
        // 10 s running, 30 s paused, then on: the axis knows only active time,
        // the clock times skip the pause.
        RunSession s;
        begin_run(s, {QStringLiteral("a")}, t0());
        RunTimeline t(1, 1024.0, t0());
        t.add_probe(0, active_seconds(s, at(9.0)), true);
        pause_run(s, at(10.0));
        QCOMPARE(active_seconds(s, at(25.0)), 10.0); // still, while paused
        const auto pause = ending_pause(s, at(40.0));
        QVERIFY(pause);
        QCOMPARE(pause->active_at, 10.0);
        QCOMPARE(pause->seconds, 30.0);
        t.add_pause(*pause);
        resume_run(s, at(40.0));
        QVERIFY(!ending_pause(s, at(41.0)));
        t.add_probe(0, active_seconds(s, at(41.0)), false);
        QCOMPARE(active_seconds(s, at(41.0)), 11.0);

        QCOMPARE(t.bucket(0, 9).probes, 1u);
        QCOMPARE(t.bucket(0, 11).failed, 1u);
        QCOMPARE(t.counts(0, 10, 11).probes, 0);
        QCOMPARE(timeline_tooltip(t, 0, 9, 10),
                 QStringLiteral("09:30:09–09:30:10\n0 falliti su 1"));
        QCOMPARE(timeline_tooltip(t, 0, 10, 11),
                 QStringLiteral("09:30:40–09:30:41\n0 falliti su 0"));
        QCOMPARE(timeline_tooltip(t, 0, 9, 12),
                 QStringLiteral("09:30:09–09:30:42\n1 falliti su 2"));
    }

    void stopped_early_ends_the_drawing()
    {
        RunTimeline t(2, 1024.0, t0());
        for (int s = 0; s < 100; ++s)
            t.add_probe(0, s + 0.3, s < 95);
        t.set_now(100.2);
        QVERIFY(t.running());
        t.finish(100.5);
        QVERIFY(!t.running());
        QCOMPARE(t.limit(), 100.5);
        QCOMPARE(t.shade(0, 99, 100), TimelineShade::failed);
        QCOMPARE(t.shade(0, 100, 101), TimelineShade::failed); // the last result, up to the end
        QCOMPARE(t.shade(0, 101, N), TimelineShade::none);
        QCOMPARE(t.shade(1, 0, N), TimelineShade::none);
        // The open outage closes at the end; the marker time stays.
        const TimelineOutages o = t.outages(0);
        QCOMPARE(o.count, 1);
        QCOMPARE(o.longest_start, 95.3);
        QCOMPARE(o.longest_sec, 5.2);
        QCOMPARE(t.set_now(200.0).empty(), true);
        QCOMPARE(t.limit(), 100.5);
        // The last column's range ends where the run did.
        QCOMPARE(timeline_tooltip(t, 0, 96, 128),
                 QStringLiteral("09:31:36–09:31:40\n4 falliti su 4"));
    }

    // ---- open axis: folding in pairs ----

    void open_axis_folds_in_pairs()
    {
        RunTimeline t(2, *parse_duration_minutes(QStringLiteral("1e300")) * 60.0, t0());
        QCOMPARE(t.add_probe(0, 0.0, true).all, false);
        QCOMPARE(t.add_probe(0, 63.9, false).first, 1022);
        QCOMPARE(t.add_probe(1, 40.0, false).first, 640);
        // 64 s no longer fits: every bucket pairs up, the axis doubles.
        const TimelineChange c = t.add_probe(0, 64.0, true);
        QVERIFY(c.all);
        QCOMPARE(t.axis_seconds(), 128.0);
        QCOMPARE(t.bucket(0, 0).probes, 1u);
        QCOMPARE(t.bucket(0, 511).failed, 1u);
        QCOMPARE(t.bucket(0, 512).probes, 1u);
        QCOMPARE(t.bucket(1, 320).failed, 1u);
        QCOMPARE(t.counts(0, 0, N).probes, 3);
        QCOMPARE(t.counts(1, 0, N).failed, 1);
        // The time reached folds it too, as often as needed, nothing lost.
        QVERIFY(t.set_now(1e6).all);
        QCOMPARE(t.axis_seconds(), 64.0 * 16384); // 2^14 doublings reach 1e6
        QCOMPARE(t.counts(0, 0, 1).probes, 3);
        QVERIFY(!t.set_now(1e6 + 1).all);
    }

    void counts_stay_within_fixed_memory()
    {
        // A week of probes on an open axis: the buckets hold every count.
        RunTimeline t(1, std::numeric_limits<double>::infinity(), t0());
        const int probes = 7 * 24 * 3600;
        for (int s = 0; s < probes; ++s)
            t.add_probe(0, s, s % 1000 != 0);
        QCOMPARE(t.counts(0, 0, N).probes, probes);
        QCOMPARE(t.counts(0, 0, N).failed, (probes + 999) / 1000);
        QVERIFY(t.axis_seconds() >= probes);
        QVERIFY(t.axis_seconds() < 2.0 * probes);
    }

    // ---- outages and texts ----

    void outages_and_description_data()
    {
        QTest::addColumn<std::vector<Probe>>("probes");
        QTest::addColumn<QString>("description");
        QTest::newRow("none") << std::vector<Probe>{{0, true}, {1, true}}
                              << QStringLiteral("0 interruzioni");
        QTest::newRow("one") << std::vector<Probe>{{0, true}, {1, false}, {2, false}, {3, true}}
                             << QStringLiteral("1 interruzione, di 2.0 s dalle 09:30:01");
        QTest::newRow("one of a single probe")
            << std::vector<Probe>{{4, false}, {5, true}}
            << QStringLiteral("1 interruzione, di 1.0 s dalle 09:30:04");
        QTest::newRow("three, the second longest")
            << std::vector<Probe>{{0, false}, {1, true},   {10, false}, {12, false},
                                  {14, true}, {20, false}, {21.5, true}}
            << QStringLiteral("3 interruzioni, la più lunga di 4.0 s dalle 09:30:10");
        QTest::newRow("still open, measured to its last failure")
            << std::vector<Probe>{{3, false}, {4, false}, {5, false}}
            << QStringLiteral("1 interruzione, di 2.0 s dalle 09:30:03");
    }
    void outages_and_description()
    {
        QFETCH(std::vector<Probe>, probes);
        QFETCH(QString, description);
        RunTimeline t(1, 600.0, t0());
        for (const Probe &p : probes)
            t.add_probe(0, p.sec, p.ok);
        QCOMPARE(timeline_description(t, 0), description);
    }

    // ---- pixel columns: what each draws and what its tooltip tells ----

    void columns_share_out_the_buckets_data()
    {
        QTest::addColumn<int>("width");
        for (int w : {1, 7, 240, 600, 1023, 1024, 1025, 2048, 3000})
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(w))) << w;
    }
    void columns_share_out_the_buckets()
    {
        // Every bucket drawn, in order; narrower than the axis no bucket in
        // two columns, wider no column without one.
        QFETCH(int, width);
        int next = 0;
        for (int x = 0; x < width; ++x) {
            const BucketRange r = timeline_column_buckets(x, width);
            QVERIFY(r.first < r.end);
            if (width <= N)
                QCOMPARE(r.first, next);
            else
                QVERIFY(r.first == next || r.first == next - 1);
            next = r.end;
        }
        QCOMPARE(next, N);
        QCOMPARE(timeline_column_buckets(-4, width), timeline_column_buckets(0, width));
        QCOMPARE(timeline_column_buckets(width + 9, width),
                 timeline_column_buckets(width - 1, width));
    }

    void column_tooltip_tells_what_it_draws_data()
    {
        // One probe a second at s + 0.3 (09:30:00 + s), the ones in
        // [fail_from, fail_to) failed; then the strip's column `column`.
        QTest::addColumn<double>("duration_sec");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fail_from");
        QTest::addColumn<int>("fail_to");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("tooltip");
        // 10 s on 600 px: 60 columns a second, most hold no probe.
        QTest::newRow("short run, column of a failed probe")
            << 10.0 << 600 << 1 << 2 << 78 << QStringLiteral("09:30:01\n1 falliti su 1");
        QTest::newRow("short run, red column after it: that probe")
            << 10.0 << 600 << 1 << 2 << 90 << QStringLiteral("09:30:01\n1 falliti su 1");
        QTest::newRow("short run, green column after a fine probe")
            << 10.0 << 600 << 1 << 2 << 150 << QStringLiteral("09:30:02\n0 falliti su 1");
        QTest::newRow("short run, green column up to the next probe")
            << 10.0 << 600 << 1 << 2 << 197 << QStringLiteral("09:30:02\n0 falliti su 1");
        QTest::newRow("short run, before the first probe")
            << 10.0 << 600 << 1 << 2 << 2 << QStringLiteral("09:30:00\n0 falliti su 0");
        // 60 s on 1600 px, wider than the axis: columns share buckets.
        QTest::newRow("one minute wider than the axis, between probes")
            << 60.0 << 1600 << 20 << 30 << 560 << QStringLiteral("09:30:20\n1 falliti su 1");
        // 2 h on 240 px: 30 s a column.
        QTest::newRow("long run, column over an outage")
            << 7200.0 << 240 << 600 << 620 << 20
            << QStringLiteral("09:39:57\u201309:40:25\n20 falliti su 28");
        QTest::newRow("long run, quiet column")
            << 7200.0 << 240 << 600 << 620 << 100
            << QStringLiteral("10:19:55\u201310:20:23\n0 falliti su 28");
    }
    void column_tooltip_tells_what_it_draws()
    {
        QFETCH(double, duration_sec);
        QFETCH(int, width);
        QFETCH(int, fail_from);
        QFETCH(int, fail_to);
        QFETCH(int, column);
        QFETCH(QString, tooltip);
        RunTimeline t(1, duration_sec, t0());
        for (int s = 0; s < int(duration_sec); ++s)
            t.add_probe(0, s + 0.3, s < fail_from || s >= fail_to);
        t.finish(duration_sec);
        const BucketRange r = timeline_column_buckets(column, width);
        QCOMPARE(timeline_tooltip(t, 0, r.first, r.end), tooltip);
    }

    void tooltip_agrees_with_colour_data()
    {
        QTest::addColumn<double>("duration_sec");
        QTest::addColumn<int>("width");
        QTest::newRow("10 s on 600 px") << 10.0 << 600;
        QTest::newRow("90 s on 240 px") << 90.0 << 240;
        QTest::newRow("5 min on 1600 px") << 300.0 << 1600;
        QTest::newRow("2 h on 240 px") << 7200.0 << 240;
        QTest::newRow("2 days, open axis, on 300 px") << 2 * 86400.0 << 300;
    }
    void tooltip_agrees_with_colour()
    {
        // Over the whole strip: a red column tells of a failed probe, a
        // green one of a fine probe, a blank one of none.
        QFETCH(double, duration_sec);
        QFETCH(int, width);
        RunTimeline t(1, duration_sec, t0());
        const int seconds = int(duration_sec);
        for (int s = 0; s < seconds; ++s)
            t.add_probe(0, s + 0.3, s % 7 != 3 && (s < seconds / 2 || s > seconds / 2 + 5));
        t.finish(duration_sec);
        for (int x = 0; x < width; ++x) {
            const BucketRange r = timeline_column_buckets(x, width);
            const TimelineShade shade = t.shade(0, r.first, r.end);
            const TimelineProbes shown = timeline_probes_shown(t, 0, r);
            const QString where = QStringLiteral("column %1").arg(x);
            switch (shade) {
            case TimelineShade::failed:
                QVERIFY2(shown.counts.failed > 0, qPrintable(where));
                break;
            case TimelineShade::ok:
                QVERIFY2(shown.counts.probes > shown.counts.failed, qPrintable(where));
                break;
            case TimelineShade::none:
                QVERIFY2(shown.counts.probes == 0, qPrintable(where));
                break;
            }
            // A column that holds probes of its own tells of them alone.
            if (t.counts(0, r.first, r.end).probes > 0)
                QVERIFY2(!shown.standing && shown.range == r, qPrintable(where));
        }
    }

    void tooltip_counts_and_range()
    {
        RunTimeline t(1, 1024.0, t0());
        for (int s = 0; s < 1000; ++s)
            t.add_probe(0, s, s % 7 != 0);
        // Large counts in plain digits: 1000 probes, 143 failed.
        QCOMPARE(timeline_tooltip(t, 0, 0, N),
                 QStringLiteral("09:30:00–09:47:04\n143 falliti su 1000"));
        QCOMPARE(timeline_tooltip(t, 0, 528, 529),
                 QStringLiteral("09:38:48–09:38:49\n0 falliti su 1"));
        QCOMPARE(timeline_range_text(t, 0, 3661), QStringLiteral("09:30:00–10:31:01"));
    }
};

QTEST_MAIN(TestTimeline)
#include "test_timeline.moc"
