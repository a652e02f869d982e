// SPDX-License-Identifier: GPL-3.0-or-later

// The address worker driven by a simulated clock and a scripted probe.
#include <QtTest>

#include <cmath>
#include <limits>
#include <thread>

#include "core/common/text_format.h"
#include "core/monitor/worker.h"
#include "core/run/run_looks.h"
#include "core/run/run_session.h"
#include "core/setup/form_check.h"
#include "run_invariants.h"
#include "worker_fakes.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {

// Drives run_address_worker through whole runs in simulated time, so minutes of monitoring pass at
// once and durations come out exact. Run joins clock, session and message sink; the scripted probe
// decides how long a ping takes, how it ends and what else happens while it is out, such as a stop
// or a pause. When the worker has left, the tests compare messages, results and the address's
// record. The worker normally runs on the calling thread, but one held by a pause needs another
// thread to release it, and those tests use WorkerThread.
const QString A = QStringLiteral("10.0.0.1");

// A run over one address whose worker runs on the calling thread.
struct Run {
    SimClock sim;
    RunSession session;
    RecordingSink sink;

    Run()
    {
        // Comes first because record() and shared() read what it sets up. With the 2 ms added
        // below, the first probe of an ordinary run goes out at 0.002 s, which explains times such
        // as 0.252 and 3.002 in the tests.
        begin_run(session, {A}, sim.wall());
        sim.advance(0.002); // the worker starts a moment after the run
    }
    AddressStats &record() { return *session.records->find(A); }
    // Reads start_time, which has a value only once the run has begun.
    WorkerRun shared()
    {
        return WorkerRun{session.running, session.gate, *session.start_time, session.paused_sec};
    }
    // Returns when the worker leaves. The duration is in minutes, so 3.0 / 60.0 is a run of three
    // seconds.
    void work(double minutes, ScriptedProbe &probe)
    {
        run_address_worker(A, minutes, record(), shared(), sim.clock(), probe.fn(), sink);
    }
    // Rounded and not cut, because a product such as 2.302 * 1000 can fall just under the whole
    // millisecond.
    QDateTime at(double sec) const { return sim.base().addMSecs(qRound64(sec * 1000.0)); }
};

// A worker on its own thread; stopped and joined on scope exit whatever
// happens in the test.
class WorkerThread {
public:
    // The thread starts here and keeps references to the run and the probe, so both must be
    // declared before this object in a test; they are then destroyed after the thread has been
    // joined.
    WorkerThread(Run &r, double minutes, ScriptedProbe &probe)
        : run_(r), t_([&r, minutes, &probe] { r.work(minutes, probe); })
    {
    }
    // A failed check returns from the test in the middle, and destroying a std::thread that was
    // not joined ends the whole program. The run is stopped first, if it is still going, since a
    // worker held at the gate would otherwise never come back to be joined.
    ~WorkerThread()
    {
        if (!t_.joinable())
            return;
        if (run_.session.running.load())
            stop_run(run_.session, run_.sim.wall());
        t_.join();
    }
    void join() { t_.join(); }

private:
    Run &run_;
    std::thread t_;
};

QString line(const QString &text) { return QStringLiteral("[%1] %2").arg(A, text); }

} // namespace

class TestWorker : public QObject {
    Q_OBJECT
private slots:
    void first_probe_fails_opens_an_outage_at_its_end()
    {
        Run r;
        // The list is used up in order, then the last argument answers any further probe.
        ScriptedProbe probe(r.sim, {{false, 0.25}, {true, 0.25}}, {true, 0.1});
        // Two probes fit: the second starts at 1.002 s, the third would start at 2.002 s.
        r.work(2.0 / 60.0, probe);
        // 0.002 s for the start plus 0.25 s for the probe: an outage is dated from the moment the
        // failure is known, not from when the ping went out.
        const QDateTime end_of_first = r.at(0.252);
        // The change of state is announced before the probe's own line. The outage runs from 0.252
        // s to the end of the second probe at 1.252 s, hence 1.0s.
        QCOMPARE(
            r.sink.messages(),
            (QStringList{"=== Avvio monitoraggio su 10.0.0.1 ===",
                         line("!!! DOWN rilevato alle " + full_stamp(end_of_first) + " !!!"),
                         line("Ping FALLITO"), line("Connessione ripristinata (down durato 1.0s)"),
                         line("Ping OK")}));
        const auto posted = r.sink.all();
        QCOMPARE(posted[0].tag, LogTag::header);
        // Announcements carry no result; those come with the "Ping" lines.
        QVERIFY(!posted[1].has_result);
        QCOMPARE(posted[1].tag, LogTag::error);
        QVERIFY(posted[2].has_result);
        QVERIFY(!posted[2].result.up);
        QCOMPARE(posted[2].result.at, end_of_first);
        QCOMPARE(posted[3].tag, LogTag::ok);
        QVERIFY(posted[4].result.up);
        QCOMPARE(r.record().down_events.size(), size_t(1));
        QCOMPARE(r.record().down_events[0].start, end_of_first);
        check_invariants(r.record());
    }

    void failures_in_a_row_form_one_outage()
    {
        Run r;
        ScriptedProbe probe(r.sim, {}, {false, 0.1});
        // Probes go out at 0.002, 1.002, 2.002 and 3.002 s; a fifth at 4.002 s would be past the
        // four seconds.
        r.work(4.0 / 60.0, probe);
        const QStringList msgs = r.sink.messages();
        QCOMPARE(msgs.count(line("Ping FALLITO")), 4);
        QCOMPARE(msgs.filter("DOWN rilevato").size(), 1);
        const auto results = r.sink.results();
        QCOMPARE(results.size(), size_t(4));
        // Each result holds the counts as they stood after its own probe, so they climb from 1 to
        // 4 and do not all show the final total.
        for (size_t i = 0; i < results.size(); ++i) {
            QCOMPARE(results[i].total, qint64(i + 1));
            QCOMPARE(results[i].failed, qint64(i + 1));
        }
        QCOMPARE(r.record().down_events.size(), size_t(1));
        // The worker closes an open outage when it leaves, even though no probe has succeeded.
        QVERIFY(!r.record().in_down);
        check_invariants(r.record());
    }

    void recovery_reports_the_outage_length()
    {
        Run r;
        ScriptedProbe probe(r.sim, {{false, 0.1}, {false, 0.1}, {true, 0.3}}, {true, 0.1});
        r.work(3.0 / 60.0, probe);
        // Opened at the end of the first probe (0.102 s), closed at the end of
        // the third (2.302 s).
        const QStringList msgs = r.sink.messages();
        const int restored = msgs.indexOf(line("Connessione ripristinata (down durato 2.2s)"));
        // indexOf gives -1 when the line is missing, and 0 is the place of the header.
        QVERIFY(restored > 0);
        QCOMPARE(msgs[restored + 1], line("Ping OK"));
        QCOMPARE(*r.record().down_events[0].duration, 2.2);
        QCOMPARE(r.record().total, 3);
        QCOMPARE(r.record().failed, 2);
        check_invariants(r.record());
    }

    void outage_open_at_the_end_is_closed_when_the_worker_leaves()
    {
        Run r;
        ScriptedProbe probe(r.sim, {}, {false, 0.1});
        r.work(3.0 / 60.0, probe);
        const AddressStats &rec = r.record();
        QCOMPARE(rec.total, 3);
        QVERIFY(!rec.in_down);
        QCOMPARE(rec.down_events.size(), size_t(1));
        // From the end of the first probe to the end of the last pacing sleep.
        QCOMPARE(*rec.down_events[0].end, r.at(3.002));
        QCOMPARE(*rec.down_events[0].duration, 2.9);
        // Closing an outage because the run is over is not a recovery, and must not be reported as
        // one.
        QVERIFY(!r.sink.messages().last().contains("ripristinata"));
    }

    void last_probe_failing_gives_an_outage_under_a_second_data()
    {
        QTest::addColumn<double>("takes");
        QTest::addColumn<double>("duration");
        // The third probe goes out at 2.002 s and fails at 2.302 s; the pacing sleep then lasts
        // until 3.002 s, which leaves 0.7 s.
        QTest::newRow("quick probe") << 0.3 << 0.7;
        // A probe that fills its whole second leaves nothing to sleep, so the outage opens and
        // closes at the same moment. It is still kept, with length zero.
        QTest::newRow("one-second probe") << 1.0 << 0.0;
    }
    void last_probe_failing_gives_an_outage_under_a_second()
    {
        QFETCH(double, takes);
        QFETCH(double, duration);
        Run r;
        ScriptedProbe probe(r.sim, {{true, 0.1}, {true, 0.1}, {false, takes}});
        r.work(3.0 / 60.0, probe);
        QCOMPARE(probe.calls, 3);
        QCOMPARE(r.record().down_events.size(), size_t(1));
        QCOMPARE(*r.record().down_events[0].duration, duration);
    }

    void pacing_fills_the_second_and_never_makes_up()
    {
        Run r;
        ScriptedProbe probe(r.sim, {{true, 0.2}, {false, 1.5}, {true, 3.0}, {true, 0.0}},
                            {true, 0.4});
        r.work(10.0 / 60.0, probe);
        // A sleep is what the probe left of its second: 1 - 0.2 = 0.8. The probes of 1.5 and 3.0 s
        // leave nothing and ask for no sleep, the one of 0.0 s leaves a full second, and the four
        // of 0.4 s leave 0.6 each: six sleeps for eight probes.
        const std::vector<double> expected{0.8, 1.0, 0.6, 0.6, 0.6, 0.6};
        QCOMPARE(r.sim.sleeps.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            QVERIFY(std::abs(r.sim.sleeps[i] - expected[i]) < 1e-9);
        // Starts at 0, 1, 2.5, 5.5, 6.5, 7.5, 8.5, 9.5: eight probes.
        QCOMPARE(probe.calls, 8);
    }

    void wall_clock_set_back_never_stretches_the_sleep()
    {
        Run r;
        // The wall clock goes back an hour while the second probe is out. Measured on it, the
        // sleep would grow by 3600 s; it must stay at 0.8 s, which takes a clock that cannot be
        // set.
        ScriptedProbe probe(r.sim, {{true, 0.2},
                                    {true, 0.2, [&] { r.sim.shift_wall(-3600.0); }},
                                    {true, 0.2},
                                    {true, 0.2, [&] { stop_run(r.session, r.sim.wall()); }}});
        r.work(5.0, probe);
        QCOMPARE(probe.calls, 4);
        // The stop comes during the fourth probe, and its sleep still follows.
        QCOMPARE(r.sim.sleeps.size(), size_t(4));
        for (double s : r.sim.sleeps)
            QVERIFY(std::abs(s - 0.8) < 1e-9);
    }

    // The system's sleep between probes never ends before the time asked
    // for, whatever the system rounds it to (Windows rounds down to whole
    // milliseconds), and asks for nothing when there is nothing left.
    void system_sleep_never_ends_early_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("under a millisecond") << 0.0004;
        QTest::newRow("a fraction past a millisecond") << 0.0109;
        QTest::newRow("just under twenty") << 0.01998;
        QTest::newRow("none") << 0.0;
        QTest::newRow("overdue") << -0.5;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    }
    void system_sleep_never_ends_early()
    {
        QFETCH(double, seconds);
        // The real clock, so this test takes real time; the repeats give an early wake-up more
        // chances to show.
        const WorkerClock clock = WorkerClock::system();
        for (int i = 0; i < 10; ++i) {
            const double t0 = clock.mono_now();
            clock.sleep_for(seconds);
            const double slept = clock.mono_now() - t0;
            // Not a number compares false here and so lands with zero and the overdue value, for
            // which the call must return almost at once.
            if (seconds > 0)
                QVERIFY2(slept >= seconds, qPrintable(QString::number(slept * 1000.0) + " ms"));
            else
                QVERIFY2(slept < 0.05, qPrintable(QString::number(slept * 1000.0) + " ms"));
        }
    }

    void slow_address_does_not_slow_the_others()
    {
        // Two workers in parallel, one whose probe always runs into the
        // three-second time-out: 30 s of run give 10 probes against 30.
        Run slow, fast;
        ScriptedProbe slow_probe(slow.sim, {}, {false, 3.0});
        ScriptedProbe fast_probe(fast.sim, {}, {true, 0.05});
        // The runs have separate clocks and sessions. In 30 s the slow one sends at 0.002, 3.002
        // and so on up to 27.002 s, ten probes; the fast one sends once a second.
        std::thread t([&] { slow.work(0.5, slow_probe); });
        fast.work(0.5, fast_probe);
        t.join();
        QCOMPARE(slow.record().total, 10);
        QCOMPARE(fast.record().total, 30);
    }

    void remaining_time_of_the_first_row_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // By the first probe slightly more than 0 s of the 300 are gone, and the text cuts
        // fractions off: 299.998 s reads 04:59. A second later it reads 04:58.
        QTest::newRow("5 minutes") << 5.0 << "04:59"
                                   << "04:58";
        QTest::newRow("120 minutes") << 120.0 << "119:59"
                                     << "119:58";
        QTest::newRow("half a minute") << 0.5 << "00:29"
                                       << "00:28";
        // A double of this size cannot show the loss of one second, so both rows stay at the
        // largest text.
        QTest::newRow("1e300 minutes") << 1e300 << "9999999999999:59"
                                       << "9999999999999:59";
        // In seconds this is more than a double can hold, about 1.8e308, and must still give the
        // largest text.
        QTest::newRow("1e308 minutes") << 1e308 << "9999999999999:59"
                                       << "9999999999999:59";
    }
    void remaining_time_of_the_first_row()
    {
        QFETCH(double, minutes);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Run r;
        // The stop during the second probe gives two results whatever the duration, which the
        // endless rows need in order to finish.
        ScriptedProbe probe(r.sim,
                            {{true, 0.1}, {true, 0.1, [&] { stop_run(r.session, r.sim.wall()); }}});
        r.work(minutes, probe);
        const auto results = r.sink.results();
        QCOMPARE(results.size(), size_t(2));
        QCOMPARE(remaining_text(results[0].remaining_sec), first);
        QCOMPARE(remaining_text(results[1].remaining_sec), second);
    }

    void remaining_texts_data()
    {
        QTest::addColumn<double>("sec");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "00:00";
        QTest::newRow("0.99") << 0.99 << "00:00";
        QTest::newRow("59.9") << 59.9 << "00:59";
        QTest::newRow("299.998") << 299.998 << "04:59";
        // Minutes go on past 99; there is no field for hours.
        QTest::newRow("6000") << 6000.0 << "100:00";
        QTest::newRow("7199.5") << 7199.5 << "119:59";
        QTest::newRow("negative") << -3.0 << "00:00";
        QTest::newRow("nan") << std::nan("") << "00:00";
        // 9999999999999 * 60 + 59 is this very number, so it is the last one whose text is exact.
        QTest::newRow("largest shown") << 599999999999999.0 << "9999999999999:59";
        // Must be limited while still a double, because converting a value beyond the range of
        // int64 is undefined.
        QTest::newRow("beyond int64") << 1e19 << "9999999999999:59";
        QTest::newRow("6e301") << 6e301 << "9999999999999:59";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "9999999999999:59";
    }
    void remaining_texts()
    {
        QFETCH(double, sec);
        QFETCH(QString, text);
        QCOMPARE(remaining_text(sec), text);
    }

    void stop_during_a_probe_finishes_that_iteration()
    {
        Run r;
        ScriptedProbe probe(r.sim,
                            {{true, 0.1}, {false, 0.1, [&] { stop_run(r.session, r.sim.wall()); }}},
                            {true, 0.1});
        r.work(5.0, probe);
        QCOMPARE(probe.calls, 2);
        QCOMPARE(r.sink.messages().last(), line("Ping FALLITO"));
        // The pacing sleep still runs, then the open outage closes.
        QCOMPARE(r.sim.sleeps.size(), size_t(2));
        // The second probe fails at 1.102 s and the sleep ends at 2.002 s, hence 0.9.
        QCOMPARE(*r.record().down_events[0].duration, 0.9);
    }

    void stopped_before_the_first_probe()
    {
        Run r;
        stop_run(r.session, r.sim.wall());
        ScriptedProbe probe(r.sim, {});
        r.work(5.0, probe);
        QCOMPARE(probe.calls, 0);
        QCOMPARE(r.sink.messages(), QStringList{"=== Avvio monitoraggio su 10.0.0.1 ==="});
        QCOMPARE(r.record().total, 0);
        // With no probes the rate is 0.0, not the result of a division by zero.
        QCOMPARE(r.record().success_rate(), 0.0);
        QVERIFY(!r.record().has_issues());
    }

    void duration_shorter_than_the_start_gives_no_probe()
    {
        Run r;
        // The worker now starts at 1.002 s, after the half second of the run is already over.
        r.sim.advance(1.0);
        ScriptedProbe probe(r.sim, {});
        r.work(0.5 / 60.0, probe);
        QCOMPARE(probe.calls, 0);
        QCOMPARE(r.record().total, 0);
    }

    void pause_holds_the_worker_after_one_more_probe()
    {
        Run r;
        ScriptedProbe probe(r.sim,
                            {{true, 0.1},
                             {false, 0.1,
                              [&] {
                                  pause_run(r.session, r.sim.wall());
                                  r.sink.mark("=== Test in pausa ===");
                              }}},
                            {true, 0.1});
        WorkerThread worker(r, 5.0, probe);
        // Polls in real time until the worker stands at the gate. Before that it is still moving,
        // and probe.calls and the last result could change while they are read.
        QTRY_COMPARE_WITH_TIMEOUT(r.session.gate.waiting(), 1, 5000);
        const int held_at = probe.calls;
        const QString rem_before = remaining_text(r.sink.results().back().remaining_sec);
        // Ten minutes of pause; the worker does not move. (It waits for the
        // gate alone, never for a time: woken, it goes on waiting.)
        r.sim.advance(600.0);
        r.session.gate.wake();
        QCOMPARE(probe.calls, held_at);
        QCOMPARE(r.session.gate.waiting(), 1);
        r.sink.mark("=== Test ripreso ===");
        // Counted before the gate opens; taken afterwards, the count could already include the new
        // message and the wait would be for one too many.
        const size_t posted = r.sink.all().size();
        resume_run(r.session, r.sim.wall());
        QVERIFY(r.sink.wait_for(posted + 1));
        stop_run(r.session, r.sim.wall());
        worker.join();

        const QStringList msgs = r.sink.messages();
        const int paused = msgs.indexOf("=== Test in pausa ===");
        const int resumed = msgs.indexOf("=== Test ripreso ===");
        // The pause is pressed while a probe is out, so that probe may still post its line between
        // the two marks, but no other may.
        int probe_lines = 0;
        for (int i = paused + 1; i < resumed; ++i)
            probe_lines += msgs[i].endsWith("Ping OK") || msgs[i].endsWith("Ping FALLITO");
        QVERIFY(probe_lines <= 1);
        // The remaining time goes on from where it stood when the pause was
        // pressed (during the probe that showed 04:58).
        const auto results = r.sink.results();
        // Looked up by its number: simulated sleeps take no real time, so more probes may have run
        // before the stop arrived and the last result need not be the first after the pause.
        const auto after = std::find_if(results.begin(), results.end(), [&](const ProbeResult &c) {
            return c.total == held_at + 1;
        });
        QVERIFY(after != results.end());
        QCOMPARE(rem_before, QString("04:58"));
        QCOMPARE(remaining_text(after->remaining_sec), QString("04:58"));
        // Each probe carries the active time it was sent at. The pause was
        // pressed as the second went out: nothing after it counts, so the
        // third goes out at the same active time.
        QCOMPARE(results[0].sent_at, 0.002);
        QCOMPARE(results[1].sent_at, 1.002);
        QCOMPARE(after->sent_at, 1.002);
        // The pause falls inside the outage and counts towards it.
        QVERIFY(*r.record().down_events[0].duration >= 600.0);
        check_invariants(r.record());
    }

    void stop_while_paused_probes_no_more()
    {
        Run r;
        ScriptedProbe probe(r.sim, {{false, 0.1, [&] { pause_run(r.session, r.sim.wall()); }}},
                            {true, 0.1});
        WorkerThread worker(r, 5.0, probe);
        QTRY_COMPARE_WITH_TIMEOUT(r.session.gate.waiting(), 1, 5000);
        // Nothing may be posted after this point: the worker leaves and closes its outage without
        // a message.
        const size_t posted = r.sink.all().size();
        r.sim.advance(120.0);
        stop_run(r.session, r.sim.wall());
        worker.join();
        QCOMPARE(probe.calls, 1);
        QCOMPARE(r.sink.all().size(), posted);
        // Opened at 0.102 s, closed when the worker left at 121.002 s.
        QCOMPARE(*r.record().down_events[0].duration, 120.9);
        // The pause was pressed as the first probe went out at 0.002 s and ended by the stop at
        // 121.002 s; stopping adds an unfinished pause to the total.
        QCOMPARE(r.session.paused_sec.load(), 121.0);
    }

    void pause_while_finishing_still_ends_the_worker()
    {
        Run r;
        ScriptedProbe probe(r.sim,
                            {{true, 0.1,
                              [&] {
                                  stop_run(r.session, r.sim.wall());
                                  pause_run(r.session, r.sim.wall()); // pressed after the stop
                              }}},
                            {true, 0.1});
        WorkerThread worker(r, 5.0, probe);
        // Returns only if the worker leaves although the gate is closed. The stop must win over
        // the later pause, or the worker would wait for a resume that does not come.
        worker.join();
        QCOMPARE(probe.calls, 1);
        QVERIFY(r.session.paused);
        // The gate is still closed at the end, so it was not an opening that let the worker go.
        QVERIFY(!r.session.gate.is_open());
    }
};

QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
