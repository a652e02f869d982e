// SPDX-License-Identifier: GPL-3.0-or-later

// Run model, form check, run gate, pause/resume/stop and the completion
// watcher, without widgets.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "core/common/text_format.h"
#include "core/monitor/run_gate.h"
#include "core/records/run_records.h"
#include "core/run/run_looks.h"
#include "core/run/run_session.h"
#include "core/setup/form_check.h"
#include "run_invariants.h"
#include "worker_fakes.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {

QDateTime t0() { return QDateTime(QDate(2025, 3, 5), QTime(9, 30, 0)); }
// Rounds to whole milliseconds, so at(3.5) is 09:30:03.500 and at(-5) lies five seconds before
// t0(). The tests pass such fixed moments to the session and the records instead of reading a
// clock, which lets them compare durations with exact numbers.
QDateTime at(double sec) { return t0().addMSecs(qRound64(sec * 1000.0)); }

} // namespace

// The early tests call the records, the form check and the session functions directly on one
// thread. The later ones add real threads for the gate and the watcher, and the last puts workers,
// session, gate and watcher together under load. Functions ending in _data fill the table of the
// test of the same name, which Qt Test then runs once per row.
class TestRunState : public QObject {
    Q_OBJECT
private slots:
    // ---- run model ----

    void outage_open_close_keeps_the_invariants()
    {
        AddressStats r;
        check_invariants(r);
        // The test plays the caller's part here: it sets the probe counters itself before opening
        // the outage, so that the record is consistent when it is checked.
        r.total = 1;
        r.failed = 1;
        r.open_outage(at(1));
        check_invariants(r);
        QVERIFY(r.in_down && r.has_issues());
        // Closing returns the outage's length in seconds: from 1 to 3.5 is 2.5.
        QCOMPARE(r.close_outage(at(3.5)), 2.5);
        check_invariants(r);
        r.total = 3;
        r.failed = 2;
        r.open_outage(at(10));
        check_invariants(r);
        // An outage closed at the moment it opened lasts 0 seconds but still counts, which is why
        // there are two interruptions below.
        QCOMPARE(r.close_outage(at(10)), 0.0);
        check_invariants(r);
        QCOMPARE(r.interruptions(), 2);
        QCOMPARE(*r.down_start, at(10)); // keeps the old value after closing
        QVERIFY(!r.in_down);
    }

    void success_rate_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("failed");
        QTest::addColumn<double>("rate");
        // Two good probes of three make 66.67 percent; writing 200 / 3 keeps the expected value
        // unrounded.
        QTest::newRow("2 of 3") << qint64(3) << qint64(1) << 200.0 / 3.0;
        // With no probes the share would be 0 / 0, so the rate has to be a plain 0 instead of a
        // NaN.
        QTest::newRow("never probed") << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("all failed") << qint64(4) << qint64(4) << 0.0;
        QTest::newRow("all fine") << qint64(7) << qint64(0) << 100.0;
    }
    void success_rate()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, failed);
        QFETCH(double, rate);
        AddressStats r;
        r.total = total;
        r.failed = failed;
        // QCOMPARE allows doubles a tiny relative difference, which absorbs rounding in 200 / 3.
        // Against an expected 0.0 that tolerance vanishes, so those rows need an exact zero.
        QCOMPARE(r.success_rate(), rate);
    }

    void records_keep_form_order_and_refuse_repeats()
    {
        AddressRecords d;
        QVERIFY(d.add("8.8.8.8"));
        QVERIFY(d.add("1.1.1.1"));
        QVERIFY(!d.add("8.8.8.8"));
        QCOMPARE(d.addresses(), (QStringList{"8.8.8.8", "1.1.1.1"}));
        QVERIFY(!any_issues(d));
        // find() gives access to the stored record itself, so the outage opened through it shows
        // up in any_issues(). One address with an outage is enough, even with its counters still
        // at zero.
        d.find("1.1.1.1")->open_outage(at(0));
        QVERIFY(any_issues(d));
    }

    // ---- form check ----

    void duration_grammar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("minutes"); // 0: refused
        QTest::newRow("5") << "5" << 5.0;
        QTest::newRow("blanks around 2.5") << " 2.5 " << 2.5;
        QTest::newRow(".5") << ".5" << 0.5;
        QTest::newRow("5.") << "5." << 5.0;
        QTest::newRow("1e1") << "1e1" << 10.0;
        QTest::newRow("+3") << "+3" << 3.0;
        QTest::newRow("2.5E-1") << "2.5E-1" << 0.25;
        // Large but finite is accepted: the grammar sets no upper limit short of what a double can
        // hold.
        QTest::newRow("1e300") << "1e300" << 1e300;
        QTest::newRow("0") << "0" << 0.0;
        QTest::newRow("-5") << "-5" << 0.0;
        QTest::newRow("-0") << "-0" << 0.0;
        QTest::newRow("abc") << "abc" << 0.0;
        QTest::newRow("5 min") << "5 min" << 0.0;
        // The decimal separator is the point alone; a comma is refused and not read as 0.5 or cut
        // to 0.
        QTest::newRow("0,5") << "0,5" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("infinity") << "Infinity" << 0.0;
        // Well formed, but too large for a double. The next row is the opposite case: positive as
        // written, yet too small for a double to tell from zero. Both are refused.
        QTest::newRow("1e400") << "1e400" << 0.0;
        QTest::newRow("1e-400") << "1e-400" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow(".") << "." << 0.0;
        QTest::newRow("e5") << "e5" << 0.0;
        QTest::newRow("0x10") << "0x10" << 0.0;
        QTest::newRow("1_000") << "1_000" << 0.0;
        QTest::newRow("1 000") << "1 000" << 0.0;
        // U+0665 is the digit five in another script. Unicode-aware digit tests accept it, so this
        // row pins the grammar to ASCII digits.
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("\u0665") << 0.0;
        QTest::newRow("trailing newline") << "5\n" << 5.0;
    }
    void duration_grammar()
    {
        QFETCH(QString, text);
        QFETCH(double, minutes);
        // No accepted duration is zero, which leaves 0.0 free to mark the refused rows. For the
        // others an empty result turns into -1, a value no row expects, so a text refused by
        // mistake fails the comparison.
        const auto v = parse_duration_minutes(text);
        if (minutes == 0.0)
            QVERIFY2(!v, qPrintable(QString::number(v.value_or(0))));
        else
            QCOMPARE(v.value_or(-1), minutes);
    }

    // The rows fix the order of the checks, since one message is reported at a time: no address,
    // then a repeat, then the report name, then the duration. Rows with several mistakes show
    // which one wins.
    void form_check_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("report_name");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString no_address = "Inserire almeno un indirizzo IP.";
        const QString no_name = "Inserire il nome del file di log.";
        const QString bad_dur = "La durata deve essere un numero positivo.";
        QTest::newRow("ok, blank skipped") << QStringList{"8.8.8.8", "  ", " 1.1.1.1 "} << "r.txt"
                                           << "5" << QStringList{"8.8.8.8", "1.1.1.1"} << "";
        QTest::newRow("no address") << QStringList{"", "  "} << "r.txt"
                                    << "5" << QStringList{} << no_address;
        QTest::newRow("all wrong: addresses first") << QStringList{""} << " "
                                                    << "abc" << QStringList{} << no_address;
        // Blanks are trimmed before comparing. Reading from the top, the third field is the first
        // to repeat an earlier one, so b is named although a was typed first and is repeated too.
        QTest::newRow("repeat named in form order")
            << QStringList{"a", "b", " b", "a"} << "r.txt"
            << "5" << QStringList{} << "Indirizzo IP ripetuto: b.";
        QTest::newRow("repeat before name") << QStringList{"a", "a"} << ""
                                            << "x" << QStringList{} << "Indirizzo IP ripetuto: a.";
        QTest::newRow("blank name") << QStringList{"a"} << "   "
                                    << "abc" << QStringList{} << no_name;
        QTest::newRow("bad duration") << QStringList{"a"} << "r"
                                      << "5 min" << QStringList{} << bad_dur;
        QTest::newRow("zero duration") << QStringList{"a"} << "r"
                                       << "0" << QStringList{} << bad_dur;
        QTest::newRow("case differs: not a repeat") << QStringList{"host", "HOST"} << "r"
                                                    << "1" << QStringList{"host", "HOST"} << "";
    }
    void form_check()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, report_name);
        QFETCH(QString, duration);
        QFETCH(QStringList, addresses);
        QFETCH(QString, message);
        const FormCheck c = check_run_form(typed, report_name, duration);
        // For refused rows only the error is compared; the empty address list in them is a filler.
        if (message.isEmpty()) {
            QVERIFY(!c.error);
            QCOMPARE(c.addresses, addresses);
        } else {
            QVERIFY(c.error);
            QCOMPARE(c.error->title, QString("Errore"));
            QCOMPARE(c.error->message, message);
        }
    }

    // An address the system's ping would take for an option is refused, on
    // the systems where nothing can keep it an address.
    void form_check_by_system_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("report_name");
        QTest::addColumn<QString>("message"); // empty: accepted
        // The address is trimmed before its first character is looked at, and the message shows it
        // trimmed.
        QTest::newRow("windows, hyphen") << "Windows" << QStringList{"8.8.8.8", " -t "} << "r"
                                         << "Indirizzo IP non valido: -t.";
        // The system's name is matched without regard to case, and a slash at the start is refused
        // just like a hyphen.
        QTest::newRow("windows, slash") << "windows" << QStringList{"/n", "8.8.8.8"} << "r"
                                        << "Indirizzo IP non valido: /n.";
        QTest::newRow("windows, before the name") << "Windows" << QStringList{"-a"} << " "
                                                  << "Indirizzo IP non valido: -a.";
        // The repeat check comes before this one, so two equal bad addresses are reported as a
        // repeat.
        QTest::newRow("windows, after a repeat") << "Windows" << QStringList{"-a", "-a"} << "r"
                                                 << "Indirizzo IP ripetuto: -a.";
        // Only the first character decides: a hyphen or slash further in is accepted.
        QTest::newRow("windows, hyphen inside") << "Windows" << QStringList{"a-b", "c/d"} << "r"
                                                << "";
        QTest::newRow("linux, hyphen") << "linux" << QStringList{"-t", "/n"} << "r"
                                       << "";
        QTest::newRow("darwin, hyphen") << "Darwin" << QStringList{"-t"} << "r"
                                        << "";
    }
    void form_check_by_system()
    {
        QFETCH(QString, os);
        QFETCH(QStringList, addresses);
        QFETCH(QString, report_name);
        QFETCH(QString, message);
        // The duration is a valid constant, so an error can come only from the addresses or the
        // name.
        const FormCheck c = check_run_form(addresses, report_name, QStringLiteral("5"), os);
        // Without an error the default FormError supplies an empty message, which matches the
        // accepted rows; one comparison serves both outcomes.
        QCOMPARE(c.error.value_or(FormError{}).message, message);
        if (c.error)
            QCOMPARE(c.error->title, QString("Errore"));
        // Leaving the system out must give the same addresses as naming one other than Windows.
        if (os.compare("windows", Qt::CaseInsensitive) != 0)
            QCOMPARE(check_run_form(addresses, report_name, QStringLiteral("5")).addresses,
                     c.addresses);
    }

    // ---- state changes ----

    void begin_run_resets_everything_but_the_end_time()
    {
        // The session is first filled with leftovers of a paused earlier run, so that each reset
        // below has something to undo.
        RunSession s;
        s.end_time = at(-100);
        s.paused = true;
        s.paused_sec = 12.0;
        s.pause_start = at(-5);
        s.gate.close();
        s.records->add("old");
        // Holding the old list keeps it allocated, so the new one cannot reuse its address and the
        // comparison below really proves a separate list. watch_workers() takes this shared
        // pointer, so a watcher of the earlier run keeps its own list.
        auto old_threads = s.worker_threads;
        begin_run(s, {"a", "b"}, at(0));
        QVERIFY(s.running.load());
        QVERIFY(!s.paused);
        QCOMPARE(s.paused_sec.load(), 0.0);
        QVERIFY(!s.pause_start);
        QVERIFY(s.gate.is_open());
        QVERIFY(s.worker_threads != old_threads && s.worker_threads->empty());
        QCOMPARE(s.records->addresses(), (QStringList{"a", "b"}));
        QCOMPARE(s.records->find("a")->total, 0);
        QCOMPARE(*s.start_time, at(0));
        QCOMPARE(*s.end_time, at(-100));
    }

    void pause_resume_counts_paused_time()
    {
        RunSession s;
        begin_run(s, {"a"}, at(0));
        pause_run(s, at(10));
        QVERIFY(s.paused && !s.gate.is_open());
        QCOMPARE(*s.pause_start, at(10));
        resume_run(s, at(70));
        QVERIFY(!s.paused && s.gate.is_open() && !s.pause_start);
        // The first pause counts 70 - 10 = 60 seconds; the second adds 100.5 - 100 = 0.5 to that
        // sum, giving 60.5.
        QCOMPARE(s.paused_sec.load(), 60.0);
        pause_run(s, at(100));
        resume_run(s, at(100.5));
        QCOMPARE(s.paused_sec.load(), 60.5);
        QVERIFY(s.running.load());
    }

    void stop_counts_a_running_pause_and_twice_is_once()
    {
        RunSession s;
        begin_run(s, {"a"}, at(0));
        pause_run(s, at(5));
        // Stopping settles the open pause, 25 - 5 = 20 seconds, and opens the gate so that held
        // workers can leave. The second stop finds no pause start, so the 15 seconds up to 40 are
        // not added.
        stop_run(s, at(25));
        QVERIFY(!s.running.load() && !s.paused && s.gate.is_open() && !s.pause_start);
        QCOMPARE(s.paused_sec.load(), 20.0);
        stop_run(s, at(40));
        QVERIFY(!s.running.load() && !s.paused && s.gate.is_open());
        QCOMPARE(s.paused_sec.load(), 20.0);
    }

    void pause_while_finishing_runs_the_pause_half()
    {
        RunSession s;
        begin_run(s, {"a"}, at(0));
        pause_run(s, at(1));
        stop_run(s, at(2));
        pause_run(s, at(3)); // the button after the stop
        QVERIFY(s.paused && !s.gate.is_open());
        QCOMPARE(*s.pause_start, at(3));
        QVERIFY(!s.running.load());
        // A worker reaching the gate now is not held.
        std::atomic<bool> passed{false};
        // The gate is closed, so it is the cleared running flag that lets wait() return. Were the
        // thread held, join() would hang and no check would fail.
        std::thread w([&] {
            s.gate.wait(s.running);
            passed = true;
        });
        w.join();
        QVERIFY(passed.load());
    }

    // ---- run gate ----

    void gate_holds_until_opened_or_running_cleared()
    {
        RunGate gate;
        std::atomic<bool> running{true};
        gate.wait(running); // open: passes at once
        gate.close();
        std::atomic<int> passed{0};
        std::vector<std::thread> ws;
        for (int i = 0; i < 4; ++i)
            ws.emplace_back([&] {
                gate.wait(running);
                ++passed;
            });
        // Wait until all four threads are counted at the gate. Otherwise passed could be 0 merely
        // because they had not got there yet.
        QTRY_COMPARE_WITH_TIMEOUT(gate.waiting(), 4, 5000);
        QCOMPARE(passed.load(), 0);
        gate.open();
        for (auto &w : ws)
            w.join();
        QCOMPARE(passed.load(), 4);

        gate.close();
        std::thread held([&] { gate.wait(running); });
        QTRY_COMPARE_WITH_TIMEOUT(gate.waiting(), 1, 5000);
        // Clearing the flag notifies nobody: a thread already blocked in wait() looks at it again
        // only once wake() is called. The gate itself stays closed, as checked below.
        running = false;
        gate.wake();
        held.join();
        QVERIFY(!gate.is_open());
        gate.wait(running); // closed but not running: passes at once
    }

    // ---- watcher ----

    void watcher_joins_in_start_order_then_reports_once()
    {
        auto threads = std::make_shared<std::vector<std::thread>>();
        std::mutex m;
        std::condition_variable turn;
        std::vector<int> ended;
        // They end last to first, each once the one started after it has
        // ended: joining the first, the watcher waits for them all.
        for (int i = 0; i < 3; ++i)
            threads->emplace_back([&, i] {
                std::unique_lock l(m);
                // Thread 2 goes when none has ended, thread 1 after one, thread 0 after two, so
                // the order is 2, 1, 0. The first thread in the list is thus the last to end.
                turn.wait(l, [&] { return int(ended.size()) == 2 - i; });
                ended.push_back(i);
                turn.notify_all();
            });
        std::atomic<int> done{0};
        std::vector<int> seen;
        // done is raised last and under the lock. Once the test sees it and takes the same mutex,
        // seen is complete and the callback has finished with the test's local variables.
        watch_workers(threads, [&] {
            std::lock_guard l(m);
            seen = ended;
            ++done;
        });
        QTRY_COMPARE_WITH_TIMEOUT(done.load(), 1, 5000);
        std::lock_guard l(m);
        QCOMPARE(seen, (std::vector<int>{2, 1, 0})); // every worker had ended
    }

    // ---- many threads pressing pause, resume and stop ----

    void workers_and_buttons_hammered()
    {
        // Real threads and real (short) sleeps: workers on a clock that runs
        // 1000 times faster than the wall clock, while this thread presses
        // pause and resume as fast as it can and finally stop.
        const QDateTime base = QDateTime::currentDateTime();
        const auto real0 = std::chrono::steady_clock::now();
        // One real millisecond is one second on this clock. sleep_for divides by the same 1000, so
        // sleeps and clock readings agree.
        auto fast_seconds = [real0] {
            return 1000.0
                   * std::chrono::duration<double>(std::chrono::steady_clock::now() - real0)
                         .count();
        };
        WorkerClock clock;
        clock.mono_now = fast_seconds;
        clock.wall_now = [=] { return base.addMSecs(qRound64(fast_seconds() * 1000.0)); };
        clock.sleep_for = [](double sec) {
            std::this_thread::sleep_for(std::chrono::duration<double>(sec / 1000.0));
        };
        std::atomic<int> calls{0};
        ProbeFn probe = [&](const QString &a) {
            // The number is taken once per call and shared by all workers, so each probe has its
            // own. Only h1 ends in 1: it fails when its call draws a multiple of three, which
            // gives it outages at irregular moments.
            const int n = ++calls;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            return a.endsWith('1') ? (n % 3 != 0) : true;
        };

        RunSession s;
        const QStringList addresses{"h1", "h2", "h3", "h4", "h5"};
        begin_run(s, addresses, base);
        RecordingSink sink;
        for (const QString &a : addresses) {
            AddressStats *rec = s.records->find(a);
            const WorkerRun shared{s.running, s.gate, *s.start_time, s.paused_sec};
            // Each worker gets its own copies of the clock and the probe, but the probe's copies
            // still count in the one calls variable. The sink is captured by reference because all
            // five report to it.
            s.worker_threads->emplace_back(
                [=, &sink] { run_address_worker(a, 1e6, *rec, shared, clock, probe, sink); });
        }
        std::atomic<bool> finished{false};
        watch_workers(s.worker_threads, [&] { finished = true; });

        // Each round sleeps at least 400 microseconds, so the 300 rounds last at least 0.12 real
        // seconds, or two minutes on the fast clock.
        for (int i = 0; i < 300; ++i) {
            pause_run(s, clock.wall_now());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            resume_run(s, clock.wall_now());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The run ends in an awkward order: stopped while paused, stopped again, then paused once
        // more, which closes the gate. Workers that reach it afterwards must still get out, or the
        // watcher never reports.
        pause_run(s, clock.wall_now());
        stop_run(s, clock.wall_now());
        stop_run(s, clock.wall_now());
        pause_run(s, clock.wall_now());
        // The workers write the records until they end, so these are read only after the watcher
        // has joined every thread.
        QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 10000);

        // Without a single probe the sums below would compare zero with zero and prove nothing.
        QVERIFY(calls.load() > 0);
        qint64 total = 0;
        for (const auto &[a, rec] : *s.records) {
            check_invariants(rec);
            // An outage still open when the run stops must be closed by the end, even if the last
            // probe of h1 failed.
            QVERIFY(!rec.in_down);
            total += rec.total;
        }
        // Each call of the probe is counted in exactly one record and, below, gives exactly one
        // result. A probe lost or counted twice in the races between pause and stop would break
        // the equality.
        QCOMPARE(total, qint64(calls.load()));
        QCOMPARE(sink.results().size(), size_t(calls.load()));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRunState)
#include "test_run_state.moc"
