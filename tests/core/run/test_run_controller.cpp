// SPDX-License-Identifier: GPL-3.0-or-later

// Whole runs without a window: the controller starts the workers, pauses,
// stops, writes the report and decides on the result e-mail, and everything
// it tells comes as typed signals.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/run/run_controller.h"
#include "core/run/status_table_model.h"
#include "fast_motion.h"
#include "run_invariants.h"

using namespace orvalis;
using orvalis::testing::check_invariants;

Q_DECLARE_METATYPE(orvalis::RunState)

namespace {

// A controller on the fast clock and the fake probe, and everything it says.
struct Run {
    FastClock fast{100.0};
    FakeProbe probe;
    QTemporaryDir dir;
    std::unique_ptr<RunController> c;
    QList<RunState> states;
    QList<ProbeResult> results;
    QStringList lines;
    QList<LogTag> tags;
    QList<TimelinePause> pauses;
    std::optional<RunEnd> end;
    QStringList email; // "sending <to>", "sent <to>", "failed <why>"

    Run()
    {
        c = std::make_unique<RunController>(
            RunSeams{probe.fn(), fast.worker_clock(), [this] { return fast.wall(); }});
        RunController *r = c.get();
        QObject::connect(r, &RunController::state_changed, r, [this](RunState s) { states << s; });
        QObject::connect(r, &RunController::probe_result, r,
                         [this](const ProbeResult &p) { results << p; });
        QObject::connect(r, &RunController::log_line, r, [this](const QString &m, LogTag t) {
            lines << m;
            tags << t;
        });
        QObject::connect(r, &RunController::pause_counted, r,
                         [this](const TimelinePause &p) { pauses << p; });
        QObject::connect(r, &RunController::finished, r, [this](const RunEnd &e) { end = e; });
        QObject::connect(r, &RunController::email_sending, r,
                         [this](const QString &to) { email << "sending " + to; });
        QObject::connect(r, &RunController::email_sent, r,
                         [this](const QString &to, const QDateTime &) { email << "sent " + to; });
        QObject::connect(r, &RunController::email_failed, r,
                         [this](const QString &why) { email << "failed " + why; });
    }
    ~Run()
    {
        if (c->state() != RunState::idle) {
            c->stop();
            wait_for_end();
        }
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    RunPlan plan(QStringList addresses, double minutes, const QString &report = "report")
    {
        return RunPlan{std::move(addresses), minutes, dir.filePath(report), std::nullopt};
    }
    bool wait_for_end(int timeout_ms = 20000)
    {
        return QTest::qWaitFor([&] { return end && c->state() == RunState::idle; }, timeout_ms);
    }
    qsizetype probes_of(const QString &address) const
    {
        return std::count_if(results.begin(), results.end(),
                             [&](const ProbeResult &r) { return r.address == address; });
    }
    QString report_text() const
    {
        QFile f(end->report.path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Settings for a server that refuses every connection: a port that was
// free a moment ago.
SmtpSettings refused_email()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    SmtpSettings e;
    e.server = QStringLiteral("127.0.0.1");
    e.port = QString::number(s.serverPort());
    e.protocol = PROTO_STARTTLS;
    e.sender = QStringLiteral("noc@example.com");
    e.recipient = QStringLiteral("desk@example.com");
    e.timeout_ms = 2000;
    return e;
}

} // namespace

class TestRunController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_run_to_its_end_writes_the_report()
    {
        Run r;
        r.probe.fail(QStringLiteral("127.0.0.2"), {2, 3});
        // Twenty seconds in fast motion (a fifth of a second): room for the
        // probes the checks below count even on a slow machine, such as
        // under ThreadSanitizer while other work runs.
        QVERIFY(r.c->start(r.plan({"127.0.0.1", "127.0.0.2"}, 20.0 / 60.0)));
        QVERIFY(r.wait_for_end());

        QCOMPARE(r.states,
                 (QList<RunState>{RunState::running, RunState::finishing, RunState::idle}));
        // Every probe came as a result, in order, with the record's counters.
        const RunSnapshot &run = r.end->run;
        for (const auto &[address, stats] : run.records) {
            QCOMPARE(r.probes_of(address), stats.total);
            check_invariants(stats);
        }
        QVERIFY(run.records.find("127.0.0.1")->total >= 4);
        const AddressStats &bad = *run.records.find("127.0.0.2");
        QCOMPARE(bad.failed, qint64(2));
        QCOMPARE(bad.down_events.size(), size_t(1));
        for (const ProbeResult &p : r.results)
            QCOMPARE(p.up, !(p.address == "127.0.0.2" && (p.total == 2 || p.total == 3)));
        QCOMPARE(r.end->run.end_time, *r.c->progress().end_time);

        // The report is on disk under the typed name, and the log says so
        // last; no e-mail was asked for.
        QVERIFY(r.end->report.error.isEmpty());
        QCOMPARE(r.end->report.path, QDir::toNativeSeparators(r.dir.filePath("report.txt")));
        QVERIFY(r.report_text().contains("127.0.0.2"));
        QCOMPARE(r.lines.last(), QString("=== Test completato. Log salvato. ==="));
        QCOMPARE(r.tags.last(), LogTag::header);
        QVERIFY(r.lines.contains("=== Avvio monitoraggio su 127.0.0.1 ==="));
        QVERIFY(r.email.isEmpty());
        QVERIFY(!r.c->unsaved_report().pending());
    }

    // The controller keeps the live table: a row per address waiting for
    // its first probe, every result on its row and its timeline strip, the
    // marker moving on, a pause on the timeline, the final rows and the
    // closed timeline at the end, and one verdict for the run.
    void the_live_table_follows_the_run()
    {
        using M = StatusTableModel;
        Run r;
        r.probe.fail(QStringLiteral("127.0.0.2"), {2});
        M &m = r.c->status_model();
        QCOMPARE(m.rowCount(), 0);
        QSignalSpy strips(&m, &M::strips_changed);
        QSignalSpy now(&m, &M::now_moved);
        QVERIFY(r.c->start(r.plan({"127.0.0.1", "127.0.0.2"}, 10.0)));
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.data(m.index(1, M::address)).toString(), QString("127.0.0.2"));
        const RunTimeline *t = m.run_timeline();
        QVERIFY(t && t->running());
        QCOMPARE(t->axis_seconds(), 600.0);

        QTRY_VERIFY(r.probes_of("127.0.0.2") >= 3);
        // Every result that arrived is on its row and its strip.
        const auto last_of = [&](const QString &address) {
            ProbeResult last;
            for (const ProbeResult &p : r.results)
                if (p.address == address)
                    last = p;
            return last;
        };
        for (int row = 0; row < 2; ++row) {
            const ProbeResult last = last_of(m.data(m.index(row, M::address)).toString());
            QCOMPARE(m.data(m.index(row, M::total)).toString(), QString::number(last.total));
            QCOMPARE(t->counts(row, 0, RunTimeline::BUCKETS).probes, last.total);
        }
        QCOMPARE(t->counts(1, 0, RunTimeline::BUCKETS).failed, qint64(1));
        QVERIFY(!strips.isEmpty());
        QTRY_VERIFY(!now.isEmpty()); // the tick moves the marker

        r.c->toggle_pause();
        QTRY_COMPARE(r.c->progress().held_workers, 2);
        r.c->toggle_pause();
        QCOMPARE(r.pauses.size(), 1);
        // The pause is on the timeline: after it, its moment's wall clock is
        // later by the pause's length.
        const TimelinePause pause = r.pauses[0];
        const qint64 shift =
            t->wall_at(pause.active_at, false).msecsTo(t->wall_at(pause.active_at, true));
        QVERIFY(pause.seconds > 0 && qAbs(shift - qRound64(pause.seconds * 1000.0)) <= 1);

        r.c->stop();
        QVERIFY(r.wait_for_end());
        QCOMPARE(m.data(m.index(0, M::status)).toString(), QString("OK"));
        QCOMPARE(m.data(m.index(1, M::status)).toString(), QString("PROBLEMI"));
        QCOMPARE(m.data(m.index(1, M::remaining)).toString(), QString("FINE"));
        QCOMPARE(m.data(m.index(1, M::status), M::RowToneRole).value<Tone>(), Tone::failed);
        QVERIFY(!t->running());
        QCOMPARE(m.data(m.index(1, M::timeline)).toString().left(13), QString("1 interruzion"));
        QCOMPARE(r.end->verdict.text, QString("Problema di connessione"));
        QCOMPARE(r.end->verdict.tone, Tone::failed);
        // Over: the records may be read, and they are the end's.
        const RunProgress over = r.c->progress();
        QVERIFY(over.records);
        QCOMPARE(over.records->find("127.0.0.2")->failed, qint64(1));
        QCOMPARE(over.records->find("127.0.0.1")->total,
                 r.end->run.records.find("127.0.0.1")->total);
    }

    void pause_holds_the_workers_and_counts_on_resume()
    {
        Run r;
        QVERIFY(r.c->start(r.plan({"127.0.0.1"}, 10.0)));
        QTRY_VERIFY(r.results.size() >= 2);
        r.c->toggle_pause();
        QCOMPARE(r.c->state(), RunState::paused);
        QCOMPARE(r.lines.last(), QString("=== Test in pausa ==="));
        QTRY_COMPARE(r.c->progress().held_workers, 1);
        // What the worker posted before it stopped at the gate arrives now.
        QCoreApplication::processEvents();
        const qsizetype held = r.results.size();
        // Every worker at the gate: the records may be read.
        const RunProgress paused = r.c->progress();
        QVERIFY(paused.records);
        QCOMPARE(held, paused.records->find("127.0.0.1")->total);
        // Ten seconds of the run's clock go by: the pause's length is what is
        // counted below. Meanwhile the worker stays at the gate.
        const double paused_at = r.fast.seconds();
        QTRY_VERIFY(r.fast.seconds() >= paused_at + 10.0);
        QCoreApplication::processEvents();
        QCOMPARE(r.results.size(), held);
        QCOMPARE(r.c->progress().held_workers, 1);

        r.c->toggle_pause();
        QCOMPARE(r.c->state(), RunState::running);
        QCOMPARE(r.lines.last(), QString("=== Test ripreso ==="));
        QCOMPARE(r.pauses.size(), 1);
        QTRY_VERIFY(r.results.size() > held);

        r.c->stop();
        QCOMPARE(r.c->state(), RunState::finishing);
        QVERIFY(r.wait_for_end());
        QCOMPARE(r.states, (QList<RunState>{RunState::running, RunState::paused, RunState::running,
                                            RunState::finishing, RunState::idle}));
        // The pause is out of the run's active time.
        QVERIFY(r.c->progress().paused_sec >= 9.0);
        QVERIFY(r.report_text().contains("127.0.0.1"));
    }

    void stop_during_a_pause_counts_the_pause()
    {
        Run r;
        QVERIFY(r.c->start(r.plan({"127.0.0.1"}, 10.0)));
        QTRY_VERIFY(!r.results.isEmpty());
        r.c->toggle_pause();
        QTRY_COMPARE(r.c->progress().held_workers, 1); // the worker held at the gate
        r.c->stop();
        QCOMPARE(r.pauses.size(), 1);
        QVERIFY(r.wait_for_end());
        QCOMPARE(r.c->progress().state, RunState::idle);
        QVERIFY(r.end->report.error.isEmpty());
    }

    void start_is_refused_while_a_run_goes_on_or_without_addresses()
    {
        Run r;
        QVERIFY(!r.c->start(r.plan({}, 1.0)));
        QCOMPARE(r.c->state(), RunState::idle);
        QVERIFY(r.c->start(r.plan({"127.0.0.1"}, 10.0)));
        QVERIFY(!r.c->start(r.plan({"127.0.0.9"}, 1.0)));
        QCOMPARE(r.c->progress().addresses, QStringList{"127.0.0.1"});
        // Running: the workers write the records, which are not copied.
        QVERIFY(!r.c->progress().records);
        r.c->stop();
        QVERIFY(!r.c->start(r.plan({"127.0.0.9"}, 1.0))); // still finishing
        QVERIFY(r.wait_for_end());
        // Pause and stop without a run change nothing.
        r.states.clear();
        r.c->toggle_pause();
        r.c->stop();
        QVERIFY(r.states.isEmpty());
    }

    // A report that cannot be written is kept, told, and the e-mail that
    // would carry it does not go; written elsewhere later, it goes.
    void unwritable_report_is_kept_and_the_email_waits_for_it()
    {
        Run r;
        RunPlan plan = r.plan({"127.0.0.1"}, 2.0 / 60.0, "no-such-folder/report");
        plan.email = refused_email();
        QVERIFY(r.c->start(plan));
        QVERIFY(r.wait_for_end());
        QVERIFY(r.end->report.path.isEmpty());
        QVERIFY(!r.end->report.error.isEmpty());
        QVERIFY(r.c->unsaved_report().pending());
        QCOMPARE(r.lines.last(), QString("=== Test completato. Log NON salvato. ==="));
        QCOMPARE(r.tags.last(), LogTag::error);
        QVERIFY(r.lines.contains("Errore salvataggio report: " + r.end->report.error));
        // The run's end decides, at once; nothing left queued asks later.
        QCoreApplication::processEvents();
        QVERIFY(r.email.isEmpty());

        const ReportWrite written = r.c->save_report_as(r.dir.filePath("elsewhere"), plan.email);
        QCOMPARE(written.path, QDir::toNativeSeparators(r.dir.filePath("elsewhere.txt")));
        QVERIFY(!r.c->unsaved_report().pending());
        QVERIFY(r.lines.contains("Report salvato in " + written.path));
        QTRY_COMPARE_WITH_TIMEOUT(r.email.size(), 2, 10000);
        QCOMPARE(r.email[0], QString("sending desk@example.com"));
        QVERIFY(r.email[1].startsWith("failed "));
        QCOMPARE(r.lines.last(), "Errore invio email: " + r.email[1].mid(7));
        QCOMPARE(r.tags.last(), LogTag::error);
    }

    void written_report_sends_the_email()
    {
        Run r;
        RunPlan plan = r.plan({"127.0.0.1"}, 2.0 / 60.0);
        plan.email = refused_email();
        QVERIFY(r.c->start(plan));
        QVERIFY(r.wait_for_end());
        QCOMPARE(r.email.value(0), QString("sending desk@example.com"));
        QCOMPARE(r.lines.last(), QString("Invio email in corso\u2026"));
        QTRY_COMPARE_WITH_TIMEOUT(r.email.size(), 2, 10000);
        QVERIFY(r.email[1].startsWith("failed "));
    }

    // Going away mid-run stops the workers; what they still post is dropped.
    void controller_gone_during_a_run()
    {
        // Outlive the workers, which may still be winding down at the end.
        static FastClock fast(100.0);
        static FakeProbe probe;
        QTemporaryDir dir;
        QObject receiver;
        const std::shared_ptr<UiChannel> ui = UiChannel::create(&receiver);
        auto c = std::make_unique<RunController>(
            RunSeams{probe.fn(), fast.worker_clock(), [] { return fast.wall(); }}, ui);
        int lines = 0;
        QObject::connect(c.get(), &RunController::log_line, c.get(), [&] { ++lines; });
        QVERIFY(c->start(RunPlan{{"127.0.0.1", "127.0.0.2"}, 10.0, dir.filePath("r"), {}}));
        QTRY_VERIFY(lines >= 2);
        c.reset();
        // The workers and their watcher hold the channel while they run: once
        // this test is its only holder they have all ended, and what they
        // posted into the closed channel (the run's end among it) was dropped.
        QTRY_COMPARE_WITH_TIMEOUT(ui.use_count(), 1L, 20000);
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(dir.filePath("r.txt")));
    }
};

QTEST_GUILESS_MAIN(TestRunController)
#include "test_run_controller.moc"
