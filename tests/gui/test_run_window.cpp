// SPDX-License-Identifier: GPL-3.0-or-later

// Run control and run completion through the window: the form check, the
// texts and colours of every state, pause/resume/stop, the final rows, the
// verdicts, the report and its failure; and one short run end to end with
// the real ping of the loopback.
#include <QtTest>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <mutex>

#include "activity_parts.h"
#include "app_fixture.h"
#include "core/common/text_format.h"
#include "core/report/report_text.h"
#include "core/run/timeline.h"
#include "email_widgets.h"
#include "fast_run.h"
#include "gui/palette.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/ui_kit.h"
#include "in_dir.h"
#include "permissions.h"
#include "settle.h"
#include "setup_parts.h"
#include "status_parts.h"
#include "status_table_cells.h"

using namespace orvalis;

namespace {

// A report's lines, split at this system's line end (CR LF on Windows).
QStringList lines_of(const QByteArray &report)
{
#ifdef Q_OS_WIN
    // Split at '\n' alone, each line would keep a '\r' at its end, and the exact comparisons of
    // whole lines would fail. A report that ends with a line break gives one last empty item.
    return QString::fromUtf8(report).split(QStringLiteral("\r\n"));
#else
    // The same holds here: a line break at the very end leaves an empty last item, which the
    // loopback test counts on.
    return QString::fromUtf8(report).split(QLatin1Char('\n'));
#endif
}

// A window in fast motion, with helpers to fill its form and read it.
struct RunWindow : FastRunWindow {
    using FastRunWindow::FastRunWindow;
    void form(const QStringList &addresses, const QString &report_name, const QString &minutes)
    {
        // The count goes in before the addresses: the loop below indexes address_entries() once
        // for each address, so that many entries must be there.
        setup_parts(app).count->setValue(int(addresses.size()));
        refresh_fields(app->setup_page());
        for (int i = 0; i < addresses.size(); ++i)
            setup_parts(app).address_entries()[i]->setText(addresses[i]);
        setup_parts(app).report_name->setText(report_name);
        setup_parts(app).duration->setText(minutes);
    }
    QStringList log_lines() const
    {
        // Rebuilt from the whole log text on each call, so a list kept from before does not grow
        // with the log. Empty lines are skipped.
        QStringList out;
        // The stamp is always 11 characters: two brackets, eight for the time and one blank.
        // "[12:34:56] Ping OK" gives "Ping OK", so tests can compare messages without knowing the
        // time.
        for (const QString &l : app->activity().log().text().split('\n', Qt::SkipEmptyParts))
            out << l.mid(11); // without "[HH:MM:SS] "
        return out;
    }
    QString status_of(const QString &address) const
    {
        return orvalis::test::cell_text(*app, address, StatusTableModel::status);
    }
    // The end of a clean run whose report could not be written: the log
    // and the status panel's file line say so in red, with the system's
    // reason, "Salva report…" is offered, the verdict is shown and the
    // window is ready for the next run.
    void check_report_not_saved() const
    {
        const QString lead = QStringLiteral("\u2716  Report non salvato: ");
        QVERIFY2(status_part(*app, status_panel::REPORT_FILE)->text().startsWith(lead),
                 qPrintable(status_part(*app, status_panel::REPORT_FILE)->text()));
        // More than three characters must follow the lead, so a message that ends without a reason
        // fails here.
        QVERIFY(status_part(*app, status_panel::REPORT_FILE)->text().size() > lead.size() + 3);
        QCOMPARE(text_color(status_part(*app, status_panel::REPORT_FILE)), C_ERR);
        QVERIFY(save_report_button(*app)->isEnabled());
        const QStringList lines = log_lines();
        // The order matters: the reason comes on the line before the last, the closing line after
        // it. The checks of the line tags below count back from the end in the same way.
        QCOMPARE(lines.last(), QString("=== Test completato. Log NON salvato. ==="));
        QVERIFY(lines[lines.size() - 2].startsWith("Errore salvataggio report: "));
        QVERIFY(lines[lines.size() - 2].size() > QString("Errore salvataggio report: ").size() + 3);
        // Line numbers start at 0, so n - 1 is the closing line and n - 2 the one with the reason.
        const int n = app->activity().log().line_count();
        QCOMPARE(app->activity().log().line_tag(n - 1), LogTag::error);
        QCOMPARE(app->activity().log().line_tag(n - 2), LogTag::error);
        // The verdict speaks of the connection only: a report that could not be saved does not
        // turn a clean run into a problem.
        QCOMPARE(setup_parts(app).verdict->text(), QString("Connessione OK"));
        QVERIFY(setup_parts(app).start->isEnabled());
    }
};

} // namespace

// Drives the main window through its form, buttons and keys and reads back what it shows. Each
// test builds its own window, so nothing carries over from one to the next. The usual path is
// form(), then start_run(), then wait_for_end(), which must pass before the final texts, the
// controller's records or the report file are read. The shown texts, the table, the timeline and
// the report are then compared with those records, because the number of probes varies with the
// machine. The last test differs: it runs with the real probe and clocks.
class TestRunWindow : public QObject {
    Q_OBJECT
private slots:
    void refused_start_changes_nothing_data()
    {
        // One row is one whole form and the message it must bring; Qt Test runs the test of the
        // same name once for each. The size of the address list also becomes the count in the
        // form.
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("report_name");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("message");
        // A blank " " counts as no address, just as an empty entry does.
        QTest::newRow("no address") << QStringList{" ", ""} << "r.txt"
                                    << "5"
                                    << "Inserire almeno un indirizzo IP.";
        // All three fields are wrong here, and only the missing address is reported: that check
        // comes before those of the name and the duration.
        QTest::newRow("addresses before all") << QStringList{""} << " "
                                              << "abc"
                                              << "Inserire almeno un indirizzo IP.";
        // The third address equals the first only once its blanks are trimmed, and the two are not
        // neighbours. The message names the trimmed address.
        QTest::newRow("repeat") << QStringList{"127.0.0.1", "127.0.0.2", " 127.0.0.1 "} << "r.txt"
                                << "5"
                                << "Indirizzo IP ripetuto: 127.0.0.1.";
        // The duration "0" is wrong too, so this row also shows that the name is checked before
        // the duration.
        QTest::newRow("blank name") << QStringList{"127.0.0.1"} << "   "
                                    << "0"
                                    << "Inserire il nome del file di log.";
        // "0" and "-5" are numbers but not positive, "5 min" has text after its number and "0,5" a
        // decimal comma. "inf" and "nan" are values a floating-point parser may accept, yet no run
        // can last that long. The text is also the row's name.
        for (const char *bad : {"0", "-5", "abc", "5 min", "0,5", "inf", "nan"})
            QTest::newRow(bad) << QStringList{"127.0.0.1"} << "r.txt" << bad
                               << "La durata deve essere un numero positivo.";
    }
    void refused_start_changes_nothing()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, report_name);
        QFETCH(QString, minutes);
        QFETCH(QString, message);
        RunWindow w;
        w.form(addresses, report_name, minutes);
        // Leaves a log line and a verdict as an earlier run would. A start that goes through
        // clears both, so finding them afterwards shows that the form is checked before anything
        // is reset.
        w.app->activity().append("an earlier line", LogTag::ok);
        setup_parts(w.app).verdict->setText("Connessione OK");
        const QString log_before = w.app->activity().log().text();
        const QString status_before = status_part(*w.app, status_panel::RUN_STATUS)->text();
        const QString bar_before = activity_parts(w.app->activity()).bar->text();
        const int tab_before = tabs_of(w.app)->currentIndex();

        w.app->start_run();
        // One start brings one message, even for a row with several wrong fields.
        QCOMPARE(w.f->dialogs->errors.size(), 1);
        QCOMPARE(w.f->dialogs->errors[0].first, QString("Errore"));
        QCOMPARE(w.f->dialogs->errors[0].second, message);
        QVERIFY(!run_going(w.app));
        QCOMPARE(w.app->activity().log().text(), log_before);
        QCOMPARE(setup_parts(w.app).verdict->text(), QString("Connessione OK"));
        QCOMPARE(status_part(*w.app, status_panel::RUN_STATUS)->text(), status_before);
        QCOMPARE(activity_parts(w.app->activity()).bar->text(), bar_before);
        QCOMPARE(tabs_of(w.app)->currentIndex(), tab_before);
        QVERIFY(setup_parts(w.app).start->isEnabled()
                && setup_parts(w.app).report_name->isEnabled());
        QVERIFY(!setup_parts(w.app).pause->isEnabled() && !setup_parts(w.app).stop->isEnabled());
        // The table has no rows either: the addresses of a refused form do not reach it.
        QVERIFY(orvalis::test::table_addresses(*w.app).isEmpty());
    }

    void email_checks_come_last_and_only_when_ticked()
    {
        // Three starts in the same window: with a wrong duration and a wrong e-mail setting, with
        // the e-mail setting alone wrong, and with the box unticked. The recorded errors add up
        // over the starts, hence the sizes 1, 2 and 2.
        RunWindow w;
        const EmailWidgets email(w.app->email());
        email.server->clear(); // an e-mail setting that cannot pass
        email.enabled->setChecked(true);
        // Both the duration and the server are wrong now. Only the duration may be reported, which
        // puts the e-mail check after it.
        w.form({"127.0.0.1"}, "r.txt", "abc");
        w.app->start_run();
        QCOMPARE(w.f->dialogs->errors.size(), 1);
        QCOMPARE(w.f->dialogs->errors[0].second,
                 QString("La durata deve essere un numero positivo."));

        setup_parts(w.app).duration->setText("5");
        w.app->start_run();
        QCOMPARE(w.f->dialogs->errors.size(), 2);
        QCOMPARE(w.f->dialogs->errors[1].first, QString("Errore Email"));
        QVERIFY(!run_going(w.app));

        // The server is still empty, so the tick alone decides whether the e-mail settings are
        // checked.
        email.enabled->setChecked(false);
        w.app->start_run();
        QCOMPARE(w.f->dialogs->errors.size(), 2);
        QVERIFY(run_going(w.app));
        // The run is set to five minutes and has served its purpose once it has started, so it is
        // stopped and waited for before the window goes.
        w.app->stop_run();
        QVERIFY(w.wait_for_end());
    }

    void a_run_from_start_to_report()
    {
        // Six seconds in 0.6 s: the probes counted below are made however
        // late a busy machine wakes the workers up.
        RunWindow w(10.0);
        // The blank entry in the middle is skipped, which is why two addresses are counted below.
        // The name loses its blanks and gains an ending, "  esito " to "esito.txt", and 0.1
        // minutes make the six seconds.
        w.form({"127.0.0.1", "", "127.0.0.2"}, "  esito ", "0.1");
        // One probe of the second address fails and the later ones succeed, so the run has one
        // outage that begins and ends: one failed probe, one interruption, one DOWN line and one
        // line for the recovery.
        w.probe.fail("127.0.0.2", {2});
        // Traces of an earlier run again, this time to be cleared, because the form is good.
        w.app->activity().append("from before", LogTag::info);
        setup_parts(w.app).verdict->setText("old verdict");
        w.app->start_run();

        // Running.
        QVERIFY(w.f->dialogs->errors.isEmpty());
        QVERIFY(setup_parts(w.app).verdict->text().isEmpty()
                && activity_parts(w.app->activity()).result->text().isEmpty());
        QVERIFY(!w.app->activity().log().text().contains("from before"));
        // The casts give the braced list one element type; the compiler cannot deduce one from
        // pointers to different widget classes.
        for (QWidget *input : {static_cast<QWidget *>(setup_parts(w.app).address_entries()[0]),
                               static_cast<QWidget *>(setup_parts(w.app).report_name),
                               static_cast<QWidget *>(setup_parts(w.app).duration),
                               static_cast<QWidget *>(setup_parts(w.app).count),
                               static_cast<QWidget *>(setup_parts(w.app).start)})
            QVERIFY(!input->isEnabled());
        QVERIFY(setup_parts(w.app).pause->isEnabled() && setup_parts(w.app).stop->isEnabled());
        QCOMPARE(setup_parts(w.app).pause->text(), QString("⏸   Pausa"));
        for (QWidget *input : EmailWidgets(w.app->email()).inputs())
            QVERIFY(!input->isEnabled());
        QCOMPARE(status_part(*w.app, status_panel::RUN_STATUS)->text(), QString("Test in corso…"));
        QCOMPARE(text_color(status_part(*w.app, status_panel::RUN_STATUS)), C_WARN);
        QCOMPARE(status_part(*w.app, status_panel::REPORT_FILE)->text(), QString("—"));
        QCOMPARE(status_part(*w.app, status_panel::EMAIL_STATUS)->text(), QString("—"));
        // The start time is taken from the controller, not from a clock read here, so the text
        // cannot differ by a second.
        QCOMPARE(activity_parts(w.app->activity()).bar->text(),
                 QString("  ● Test in corso  —  2 IP monitorati  |  Inizio: %1")
                     .arg(clock_time(*w.app->controller().progress().start_time)));
        QCOMPARE(background_color(activity_parts(w.app->activity()).bar), QString("#c0392b"));
        QCOMPARE(tabs_of(w.app)->tabText(2), QString("  Attività in tempo reale  ●  "));
        // Starting brings the activity tab, index 2, to the front.
        QCOMPARE(tabs_of(w.app)->currentIndex(), 2);
        QCOMPARE(orvalis::test::table_addresses(*w.app).size(), 2);

        QVERIFY(w.wait_for_end());

        // Finished.
        const RunProgress over = w.app->controller().progress();
        // Both may be unset while a run goes on. They are checked before the lines below
        // dereference them.
        QVERIFY(over.end_time && over.records);
        const QDateTime end = *over.end_time;
        const QString end_clock = clock_time(end);
        const AddressStats &good = *over.records->find("127.0.0.1");
        // The count is checked as a range because it depends on when the workers wake up. From
        // here on the table and the timeline are compared with the recorded totals, not with fixed
        // numbers.
        QVERIFY2(good.total >= 3 && good.total <= 6, qPrintable(QString::number(good.total)));
        for (const auto &[address, status, color] :
             {std::tuple{QString("127.0.0.1"), QString("OK"), C_OK},
              std::tuple{QString("127.0.0.2"), QString("PROBLEMI"), C_ERR}}) {
            using orvalis::test::cell_text;
            QCOMPARE(cell_text(*w.app, address, StatusTableModel::status), status);
            QCOMPARE(orvalis::test::cell_color(*w.app, address, StatusTableModel::status), color);
            // After the end this column shows the time the run ended, the same for both addresses.
            QCOMPARE(cell_text(*w.app, address, StatusTableModel::last), end_clock);
            QCOMPARE(cell_text(*w.app, address, StatusTableModel::remaining), QString("FINE"));
            QCOMPARE(cell_text(*w.app, address, StatusTableModel::total),
                     QString::number(over.records->find(address)->total));
        }
        QCOMPARE(orvalis::test::cell_text(*w.app, "127.0.0.2", StatusTableModel::failed),
                 QString("1"));
        // The timelines stay with the final rows: six seconds to scale, every
        // probe in, the marker gone.
        const RunTimeline &timeline = *w.app->controller().status_model().run_timeline();
        QVERIFY(!timeline.running() && !timeline.open_axis());
        // The axis is the planned length: 0.1 minutes times 60.
        QCOMPARE(timeline.axis_seconds(), 6.0);
        for (const QString address : {"127.0.0.1", "127.0.0.2"}) {
            const int row = orvalis::test::table_row(*w.app, address);
            // The row is checked first, since the strip and the counts below are looked up by it.
            QVERIFY(row >= 0
                    && setup_parts(w.app).status_view()->isVisibleTo(setup_parts(w.app).preview));
            QVERIFY(setup_parts(w.app).status_view()->strip_rect(row).width() > 0);
            // From bucket 0 to BUCKETS is the whole strip. Its sums must equal the records, so a
            // probe that was lost or counted twice would show.
            const TimelineCounts c = timeline.counts(row, 0, RunTimeline::BUCKETS);
            QCOMPARE(c.probes, over.records->find(address)->total);
            QCOMPARE(c.failed, over.records->find(address)->failed);
        }
        // With no run going there is no marker, and its column is -1; the pause test sees 0 or
        // more while a run goes on.
        QCOMPARE(setup_parts(w.app).status_view()->now_column(), -1);
        // Only the beginning is compared: how long the outage lasted depends on the timing of the
        // probes.
        QVERIFY(orvalis::test::cell_text(*w.app, "127.0.0.2", StatusTableModel::timeline)
                    .startsWith("1 interruzione, di "));
        QCOMPARE(orvalis::test::cell_text(*w.app, "127.0.0.1", StatusTableModel::timeline),
                 QString("0 interruzioni"));
        // One address with a failed probe is enough for the verdict of the whole run, although the
        // other one is OK.
        QCOMPARE(setup_parts(w.app).verdict->text(), QString("Problema di connessione"));
        QCOMPARE(text_color(setup_parts(w.app).verdict), C_ERR);
        QCOMPARE(activity_parts(w.app->activity()).result->text(),
                 QString("Problema di connessione"));
        QCOMPARE(text_color(activity_parts(w.app->activity()).result), C_ERR);
        QCOMPARE(activity_parts(w.app->activity()).bar->text(),
                 "  ✔ Test completato  |  Fine: " + end_clock);
        // The bar keeps the red it had while running because the run had a problem. A clean run
        // ends in green, as clean_run_is_green() checks.
        QCOMPARE(background_color(activity_parts(w.app->activity()).bar), QString("#c0392b"));
        QCOMPARE(tabs_of(w.app)->tabText(2), QString("  Attività in tempo reale  "));
        QVERIFY(!setup_parts(w.app).pause->isEnabled() && !setup_parts(w.app).stop->isEnabled());
        QCOMPARE(setup_parts(w.app).pause->text(), QString("⏸   Pausa"));
        QVERIFY(setup_parts(w.app).address_entries()[0]->isEnabled()
                && setup_parts(w.app).duration->isEnabled());
        QCOMPARE(status_part(*w.app, status_panel::RUN_STATUS)->text(),
                 "Test completato alle " + end_clock + " — Problema di connessione");
        QCOMPARE(text_color(status_part(*w.app, status_panel::RUN_STATUS)), C_ERR);

        // The name had no folder, so the report is expected in the fixture's. The panel shows the
        // path with the system's own separators, hence the conversion before comparing.
        const QString report = QDir::toNativeSeparators(
            QDir(w.f->dir.path()).filePath("esito.txt"));
        QCOMPARE(status_part(*w.app, status_panel::REPORT_FILE)->text(), report);
        QFile f(report);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected report is made again from the controller's start, end and records, and the
        // file must match it byte for byte.
        const RunSnapshot snap{*over.start_time, end, *over.records};
        const QByteArray written = f.readAll();
        QCOMPARE(written, report_text(snap).toUtf8());
        // Numbers have a decimal point whatever the user's locale says.
        const QStringList report_lines = lines_of(written);
        // One such line for each of the two addresses. The pattern asks for a point and a single
        // decimal, such as "100.0%".
        QCOMPARE(report_lines.filter(QRegularExpression(R"(^  Successo     : \d+\.\d%$)")).size(),
                 2);
        // Just one line, because only the second address had an outage, and only one.
        QCOMPARE(
            report_lines.filter(QRegularExpression(R"(^      Durata : \d+\.\d secondi$)")).size(),
            1);
        // No comma may stand anywhere in the report, so a decimal comma outside the two kinds of
        // line matched above is caught as well.
        QVERIFY(!written.contains(','));

        const QStringList lines = w.log_lines();
        QCOMPARE(lines.last(), QString("=== Test completato. Log salvato. ==="));
        QCOMPARE(w.app->activity().log().line_tag(w.app->activity().log().line_count() - 1),
                 LogTag::header);
        QVERIFY(lines.contains("=== Avvio monitoraggio su 127.0.0.1 ==="));
        // The times in the line vary, so only their form is matched. indexOf() gives -1 when
        // nothing matches, which the check after it refuses.
        const int down = lines.indexOf(QRegularExpression(
            R"(^\[127\.0\.0\.2\] !!! DOWN rilevato alle \d{4}-\d\d-\d\d \d\d:\d\d:\d\d !!!$)"));
        QVERIFY(down > 0);
        // The address's next line is its failed probe; the other address's
        // lines may fall in between.
        const int next = lines.indexOf(QRegularExpression(R"(\[127\.0\.0\.2\] .*)"), down + 1);
        QVERIFY(next > down);
        QCOMPARE(lines[next], QString("[127.0.0.2] Ping FALLITO"));
        // This search begins at the top, so the comparison with down refuses both a missing line,
        // -1, and a recovery logged before the outage.
        QVERIFY(lines.indexOf(QRegularExpression(
                    R"(^\[127\.0\.0\.2\] Connessione ripristinata \(down durato \d+\.\ds\)$)"))
                > down);
    }

    void clean_run_is_green()
    {
        RunWindow w;
        // 0.02 minutes are 1.2 seconds on the run's own clock.
        w.form({"127.0.0.1"}, "ok.txt", "0.02");
        w.app->start_run();
        QVERIFY(w.wait_for_end());
        QCOMPARE(w.status_of("127.0.0.1"), QString("OK"));
        QCOMPARE(setup_parts(w.app).verdict->text(), QString("Connessione OK"));
        QCOMPARE(text_color(setup_parts(w.app).verdict), C_OK);
        QCOMPARE(background_color(activity_parts(w.app->activity()).bar), QString("#27ae60"));
        QVERIFY(
            status_part(*w.app, status_panel::RUN_STATUS)->text().endsWith(" — Connessione OK"));
        QCOMPARE(text_color(status_part(*w.app, status_panel::RUN_STATUS)), C_OK);
    }

    void pause_resume_and_stop_while_paused()
    {
        RunWindow w;
        // Thirty minutes are far more than the test needs, so that the run is ended by the stop
        // below and not by its own clock.
        w.form({"127.0.0.1", "127.0.0.2"}, "p.txt", "30");
        w.app->start_run();
        // At least four good probes, counted over both addresses together, so the pause falls in a
        // run that is well under way.
        QTRY_VERIFY(w.log_lines().filter("Ping OK").size() >= 4);
        // Kept because resuming must bring back this very text, with the original start time.
        const QString inizio = activity_parts(w.app->activity()).bar->text();
        // While the run goes on the strips show the marker.
        QVERIFY(setup_parts(w.app).status_view()->now_column() >= 0);

        w.app->toggle_pause();
        // Probes made from here on: at most the one each worker may be in.
        const int made_1 = w.probe.calls("127.0.0.1");
        const int made_2 = w.probe.calls("127.0.0.2");
        QCOMPARE(setup_parts(w.app).pause->text(), QString("▶   Riprendi"));
        QCOMPARE(activity_parts(w.app->activity()).bar->text(),
                 QString("  ⏸ Test in pausa  —  Premi 'Riprendi' per continuare"));
        QCOMPARE(background_color(activity_parts(w.app->activity()).bar), QString("#e67e22"));
        QCOMPARE(tabs_of(w.app)->tabText(2), QString("  Attività in tempo reale  ⏸  "));
        QCOMPARE(status_part(*w.app, status_panel::RUN_STATUS)->text(), QString("Test in pausa…"));
        QCOMPARE(w.log_lines().last(), QString("=== Test in pausa ==="));
        QCOMPARE(w.app->activity().log().line_tag(w.app->activity().log().line_count() - 1),
                 LogTag::warning);
        // Only when both workers are held can no new probe begin. Before that the counts and the
        // log may still grow.
        QTRY_COMPARE(w.app->controller().progress().held_workers, 2);
        // Ten simulated seconds of pause go by, to be left out of the
        // timeline below; what the workers posted before they stopped at the
        // gate has arrived.
        const double pause_began = w.fast.seconds();
        // This waits on the simulated clock, which also runs during a pause.
        QTRY_VERIFY(w.fast.seconds() >= pause_began + 10.0);
        // Delivers the log lines the workers have posted to the window; without it the comparison
        // of lines with probes could come up short.
        QCoreApplication::processEvents();
        const QStringList during = w.log_lines();
        // A probe already under way when the pause came may be counted after made_1 was read: with
        // 3 read there, 4 is still right and 5 means that the pause did not hold.
        QVERIFY(w.probe.calls("127.0.0.1") <= made_1 + 1);
        QVERIFY(w.probe.calls("127.0.0.2") <= made_2 + 1);
        // Every probe made is in the log. (Lines made before the pause may
        // follow its line there: they were still on their way.)
        for (const QString address : {"127.0.0.1", "127.0.0.2"})
            QCOMPARE(during.filter("[" + address + "] Ping").size(), w.probe.calls(address));

        w.app->toggle_pause();
        QCOMPARE(setup_parts(w.app).pause->text(), QString("⏸   Pausa"));
        QCOMPARE(activity_parts(w.app->activity()).bar->text(), inizio);
        QCOMPARE(tabs_of(w.app)->tabText(2), QString("  Attività in tempo reale  ●  "));
        QCOMPARE(status_part(*w.app, status_panel::RUN_STATUS)->text(), QString("Test in corso…"));
        QCOMPARE(w.log_lines().last(), QString("=== Test ripreso ==="));
        // At least four new lines are needed. The one for the resume is the first, so the others
        // show the workers probing again.
        QTRY_VERIFY(w.log_lines().size() > during.size() + 3);

        w.app->toggle_pause();
        // Both workers must be held before the lines are counted, or a late probe would spoil the
        // exact count after the stop.
        QTRY_COMPARE(w.app->controller().progress().held_workers, 2);
        QCoreApplication::processEvents(); // what they posted before the gate
        const int lines_before_stop = int(w.log_lines().size());
        w.app->stop_run();
        // A stop changes nothing on screen by itself.
        QCOMPARE(setup_parts(w.app).pause->text(), QString("▶   Riprendi"));
        QCOMPARE(tabs_of(w.app)->tabText(2), QString("  Attività in tempo reale  ⏸  "));
        // The count after the end proves it: a second stop that was acted on could add a second
        // closing line.
        w.app->stop_run(); // twice is once
        QVERIFY(w.wait_for_end());
        const QStringList after = w.log_lines();
        // Nothing but the closing line follows: the workers waited at the gate.
        QCOMPARE(after.size(), lines_before_stop + 1);
        QCOMPARE(tabs_of(w.app)->tabText(2), QString("  Attività in tempo reale  "));
        // The run was stopped while paused, so the button still said "Riprendi". The end has to
        // put its first text back for the next run.
        QCOMPARE(setup_parts(w.app).pause->text(), QString("⏸   Pausa"));
        QVERIFY(activity_parts(w.app->activity()).bar->text().startsWith("  ✔ Test completato"));

        // The timeline left both pauses out of its axis and knows where they
        // fell: its end, put back on the wall clock, is the run's end.
        const RunTimeline &timeline = *w.app->controller().status_model().run_timeline();
        const RunProgress over = w.app->controller().progress();
        QVERIFY(over.start_time && over.end_time && over.records);
        const QDateTime start = *over.start_time;
        const QDateTime end = *over.end_time;
        const double paused = over.paused_sec;
        QVERIFY(paused > 0);
        // The axis holds only the time spent running: 40 seconds from start to end with 12 of them
        // paused would give a limit of 28. QCOMPARE on doubles allows for rounding.
        QCOMPARE(timeline.limit(), seconds_between(start, end) - paused);
        // The way back: the pauses are added again to reach the wall clock. One millisecond is
        // allowed because QDateTime keeps whole milliseconds while the limit is a fraction of
        // seconds.
        QVERIFY(qAbs(timeline.wall_at(timeline.limit(), true).msecsTo(end)) <= 1);
        // The probes made before, between and after the pauses must all have found a bucket.
        for (const QString address : {"127.0.0.1", "127.0.0.2"})
            QCOMPARE(
                timeline.counts(orvalis::test::table_row(*w.app, address), 0, RunTimeline::BUCKETS)
                    .probes,
                over.records->find(address)->total);
    }

    void pause_while_finishing_still_ends()
    {
        RunWindow w;
        w.form({"127.0.0.1"}, "f.txt", "30");
        w.app->start_run();
        QTRY_VERIFY(w.log_lines().filter("Ping OK").size() >= 1);
        // No events are handled between the stop and the pause, so the pause meets a run that is
        // about to end but has not yet been shown as over.
        w.app->stop_run();
        w.app->toggle_pause(); // the button still works until the end
        QCOMPARE(setup_parts(w.app).pause->text(), QString("▶   Riprendi"));
        QCOMPARE(w.log_lines().last(), QString("=== Test in pausa ==="));
        // The stop must win over the pause: a worker waiting at the gate for a resume that never
        // comes would keep the run from ending.
        QVERIFY(w.wait_for_end());
        QCOMPARE(setup_parts(w.app).pause->text(), QString("⏸   Pausa"));
        QVERIFY(!setup_parts(w.app).pause->isEnabled());
        QCOMPARE(tabs_of(w.app)->tabText(2), QString("  Attività in tempo reale  "));
        QCOMPARE(w.log_lines().last(), QString("=== Test completato. Log salvato. ==="));
    }

    // Pausing, resuming and a long e-mail failure change texts, never the
    // place of anything: the tab strip, the run buttons, the status panel.
    void state_changes_keep_the_layout()
    {
        RunWindow w;
        // The window has to be on screen, because places and sizes are only final once its layouts
        // have been carried out.
        w.f->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.f->window));
        w.form({"127.0.0.1", "127.0.0.2"}, "r", "10");
        w.app->start_run();
        tabs_of(w.app)->setCurrentIndex(0); // where the run buttons are
        MainWindow &app = *w.app;
        const QList<QWidget *> watched{tabs_of(app)->tabBar(),
                                       tabs_of(app),
                                       status_panel_of(app),
                                       setup_parts(app).start,
                                       setup_parts(app).pause,
                                       setup_parts(app).stop,
                                       status_part(app, status_panel::RUN_STATUS),
                                       status_part(app, status_panel::REPORT_FILE),
                                       status_part(app, status_panel::EMAIL_STATUS),
                                       status_part(app, status_panel::RECIPIENT),
                                       (&app.setup_page())};
        // Gives each watched widget as one line, such as "QTabBar: 8,60 700x32". Positions are
        // taken relative to the window, so a widget also counts as moved when only its parent
        // moves.
        const auto places = [&] {
            // A changed text only asks for a new layout, which is carried out with the events.
            // Read without this, a widget would still report its old place.
            QCoreApplication::processEvents();
            QStringList out;
            for (QWidget *x : watched)
                out << QStringLiteral("%1: %2,%3 %4x%5")
                           .arg(x->metaObject()->className())
                           .arg(x->mapTo(&w.f->window, QPoint(0, 0)).x())
                           .arg(x->mapTo(&w.f->window, QPoint(0, 0)).y())
                           .arg(x->width())
                           .arg(x->height());
            return out;
        };
        QVERIFY(orvalis::testing::settle(&w.f->window)); // the live table and its strips laid out
        // The reference for the comparisons below. It is taken once the window has settled, or the
        // table's own late layout would look like a change made by the pause.
        const QStringList running = places();
        setup_parts(app).pause->click();
        QCOMPARE(app.controller().state(), RunState::paused);
        QCOMPARE(tabs_of(app)->tabText(2), QString("  Attivit\u00e0 in tempo reale  \u23f8  "));
        QCOMPARE(places(), running);
        setup_parts(app).pause->click();
        QVERIFY(app.controller().state() != RunState::paused);
        QCOMPARE(places(), running);

        // The end of a run, then an e-mail that failed with a long description.
        app.status_panel().show_run("Test completato alle 17:38:06 \u2014 Problema di connessione",
                                    Tone::failed,
                                    "/home/utente/Documenti/rapporti/di/rete/network_log.txt");
        app.status_panel().show_email("\u2714  Inviata alle 17:38:09", Tone::ok,
                                      "helpdesk@esempio.it");
        const QStringList finished = places();
        const QString why = "\u2716  Errore invio: Connessione al server SMTP non riuscita: il "
                            "server ha chiuso la connessione durante la negoziazione TLS "
                            "(handshake interrotto dopo 10 secondi di attesa)";
        app.status_panel().show_email(why, Tone::failed);
        QCOMPARE(places(), finished);
        // Compared with the running state too, so the verdict, the long path and the recipient
        // shown in between have not moved anything either.
        QCOMPARE(places(), running);
        // Nothing of the verdict is cut; the long failure is, and is whole
        // in its tooltip and for a screen reader.
        auto *test_lbl = static_cast<ElidedLabel *>(status_part(app, status_panel::RUN_STATUS));
        // On failure the message gives the text as it was cut, which shows how much room was
        // missing.
        QVERIFY2(!test_lbl->elided(), qPrintable(test_lbl->shown_text()));
        auto *email_lbl = static_cast<ElidedLabel *>(status_part(app, status_panel::EMAIL_STATUS));
        QVERIFY(email_lbl->elided());
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(email_lbl->shown_text().endsWith(QChar(0x2026)));
        QCOMPARE(email_lbl->toolTip(), why);
        // Qt keeps this interface and deletes it itself. It can be null, so it is checked before
        // its text is read.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(email_lbl);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), why);
    }

    void run_keys_work_from_any_tab()
    {
        RunWindow w;
        MainWindow &app = *w.app;
        w.f->window.show();
        w.f->window.activateWindow();
        // Window shortcuts work only in the active window, so the keys wait until it is one.
        QVERIFY(QTest::qWaitForWindowActive(&w.f->window));
        w.form({"127.0.0.1"}, "r", "10");
        QCOMPARE(setup_parts(app).start->toolTip(), QString("Avvia il test (F5)"));
        QCOMPARE(setup_parts(app).start->accessibleDescription(),
                 QString("Avvia il test. Tasto: F5"));
        QVERIFY(setup_parts(app).pause->toolTip().endsWith("(F6)"));
        QVERIFY(setup_parts(app).pause->accessibleDescription().endsWith("Tasto: F6"));
        QCOMPARE(setup_parts(app).stop->toolTip(), QString("Termina il test (F7)"));

        // From the e-mail tab, typing in an entry.
        tabs_of(app)->setCurrentIndex(1);
        EmailWidgets(app.email()).server->setFocus();
        // The key goes to the entry that has the focus, as when typing, and must get past it to
        // the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QVERIFY(run_going(app));
        QCOMPARE(tabs_of(app)->currentIndex(), 2); // the run shows its activity
        // From the activity tab, which has no run buttons.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app.activity(),
                        Qt::Key_F6);
        QCOMPARE(app.controller().state(), RunState::paused);
        QCOMPARE(setup_parts(app).pause->text(), QString("\u25b6   Riprendi"));
        QCOMPARE(setup_parts(app).pause->toolTip(),
                 QString("Mette in pausa o riprende il test (F6)"));
        QTest::keyClick(&app.activity(), Qt::Key_F6);
        QVERIFY(app.controller().state() != RunState::paused);
        QTest::keyClick(&app.activity(), Qt::Key_F5); // a run goes on: nothing happens
        QVERIFY(run_going(app));
        // The run is set to ten minutes, so the wait below relies on F7 having stopped it.
        QTest::keyClick(&app.activity(), Qt::Key_F7);
        QVERIFY(w.wait_for_end());
        QTest::keyClick(&app.activity(), Qt::Key_F6); // no run: nothing happens
        QVERIFY(app.controller().state() != RunState::paused);
    }

    void report_that_cannot_be_written()
    {
        RunWindow w;
        // The folder in the name does not exist, so the report cannot be created there. The run
        // itself is not refused for that: it goes on to its end.
        w.form({"127.0.0.1"}, "no_such_folder/r", "0.02");
        w.app->start_run();
        QVERIFY(w.wait_for_end());
        w.check_report_not_saved();
        // A failed check inside the helper leaves only the helper, so the test has to end itself
        // here.
        if (QTest::currentTestFailed())
            return;
        // The missing folder is not made on the way.
        QVERIFY(!QFileInfo::exists(w.f->path("no_such_folder")));

        // "Salva report…": cancelled, nothing changes; then another
        // unwritable place, told again; then a good place.
        w.f->dialogs->save_path.clear();
        save_report_button(*w.app)->click();
        QCOMPARE(w.f->dialogs->save_requests.size(), 1);
        QCOMPARE(w.f->dialogs->save_requests[0].title, QString("Salva report"));
        // The folder is left out of the proposed name and the ending is added: "no_such_folder/r"
        // becomes "r.txt".
        QCOMPARE(w.f->dialogs->save_requests[0].initial_name, QString("r.txt"));
        QCOMPARE(w.f->dialogs->save_requests[0].default_ext, QString(".txt"));
        QVERIFY(save_report_button(*w.app)->isEnabled());
        w.f->dialogs->save_path = w.f->path("still_missing/r.txt");
        save_report_button(*w.app)->click();
        QVERIFY(status_part(*w.app, status_panel::REPORT_FILE)
                    ->text()
                    .startsWith("\u2716  Report non salvato: "));
        // The report is still held after a second failure, so a third try can write it.
        QVERIFY(save_report_button(*w.app)->isEnabled());
        QVERIFY(w.log_lines().last().startsWith("Errore salvataggio report: "));
        // Kept to show that saving the report changes the file's line in the panel and not the
        // run's.
        const QString status = status_part(*w.app, status_panel::RUN_STATUS)->text();
        w.f->dialogs->save_path = w.f->path("elsewhere.txt");
        save_report_button(*w.app)->click();
        const QString elsewhere = QDir::toNativeSeparators(w.f->path("elsewhere.txt"));
        QCOMPARE(status_part(*w.app, status_panel::REPORT_FILE)->text(), elsewhere);
        QCOMPARE(text_color(status_part(*w.app, status_panel::REPORT_FILE)), C_MUTED);
        QCOMPARE(status_part(*w.app, status_panel::RUN_STATUS)->text(),
                 status); // the verdict stays
        // Once the report is written there is nothing left to save, and the button goes off.
        QVERIFY(!save_report_button(*w.app)->isEnabled());
        QCOMPARE(w.log_lines().last(), "Report salvato in " + elsewhere);
        QFile saved(w.f->path("elsewhere.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("  IP: 127.0.0.1"));

        // Unsaved again, then the next run: nothing is kept any more.
        setup_parts(w.app).report_name->setText("no_such_folder/r");
        // This run fails to save as well, so a report is waiting again when the next start has to
        // drop it.
        w.app->start_run();
        QVERIFY(w.wait_for_end());
        QVERIFY(save_report_button(*w.app)->isEnabled());
        setup_parts(w.app).report_name->setText("r");
        w.app->start_run();
        // Checked right after the start, before the new run can end: the start itself gives up the
        // unsaved report.
        QVERIFY(!save_report_button(*w.app)->isEnabled());
        QVERIFY(w.wait_for_end());
        QVERIFY(!save_report_button(*w.app)->isEnabled());
        QCOMPARE(w.log_lines().last(), QString("=== Test completato. Log salvato. ==="));
        QVERIFY(QFileInfo::exists(w.f->path("r.txt")));
    }

    // The report's folder exists but the user may not write to it: the run
    // ends as usual, says the report was not saved and keeps the old one.
    void report_into_a_folder_without_write_permission()
    {
        // Root may write whatever the folder's mode says, so the failure this test needs would not
        // come about.
        ORVALIS_SKIP_AS_ROOT();
        RunWindow w;
        QVERIFY(QDir(w.f->dir.path()).mkdir("ro"));
        {
            // The inner block closes the file, and so writes its text to disk, before the folder's
            // mode changes.
            QFile old(w.f->path("ro/r.txt"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old report");
        }
        // 0555 lets everyone list and enter the folder, but nobody may create, rename or delete in
        // it. An existing file could still be written in place, so the test counts on saving
        // having to make a file in the folder.
        TemporaryMode read_only(w.f->path("ro"), 0555);
        QVERIFY(read_only.ok());
        w.form({"127.0.0.1"}, "ro/r", "0.02");
        w.app->start_run();
        QVERIFY(w.wait_for_end());
        w.check_report_not_saved();
        // The folder gets its mode back before the old report is read and the fixture is done with
        // it.
        read_only.restore();
        QFile old(w.f->path("ro/r.txt"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old report"));
        // Hidden files are listed too, so a temporary file left behind by the failed save would be
        // found.
        QCOMPARE(QDir(w.f->path("ro")).entryList(QDir::Files | QDir::Hidden), QStringList{"r.txt"});
    }

    void short_run_with_the_real_ping_of_the_loopback()
    {
        AppSeams real; // the real probe and clocks
        real.now = [] { return QDateTime::currentDateTime(); };
        AppFixture f(real);
        // The report's name below has no folder, and the file is looked for in the fixture's
        // folder at the end.
        InDir in(f.dir.path());
        MainWindow *app = f.app;
        setup_parts(app).count->setValue(1);
        refresh_fields(app->setup_page());
        setup_parts(app).address_entries()[0]->setText("127.0.0.1");
        setup_parts(app).report_name->setText("loopback");
        // 0.05 minutes are three real seconds, so this test takes at least about that long.
        setup_parts(app).duration->setText("0.05");
        app->start_run();
        using orvalis::test::cell_text;
        QTRY_COMPARE_WITH_TIMEOUT(cell_text(*app, "127.0.0.1", StatusTableModel::status),
                                  QString("OK"), 5000);
        // Time left when the shown probe went out: the first may go out in
        // the very millisecond the run starts, with all three seconds left.
        const QString rem = cell_text(*app, "127.0.0.1", StatusTableModel::remaining);
        QVERIFY2(QStringList({"00:03", "00:02", "00:01", "00:00"}).contains(rem), qPrintable(rem));
        // The start button comes back when the run is over. Fifteen seconds leave plenty of room
        // for a run of three on a slow machine.
        QVERIFY(QTest::qWaitFor([&] { return setup_parts(app).start->isEnabled(); }, 15000));
        const RunProgress over = app->controller().progress();
        QVERIFY(over.records);
        const AddressStats &st = *over.records->find("127.0.0.1");
        // A slow start or a late wake-up can cost a probe, so two are enough in three seconds.
        QVERIFY2(st.total >= 2 && st.total <= 3, qPrintable(QString::number(st.total)));
        QCOMPARE(st.failed, 0);
        QCOMPARE(cell_text(*app, "127.0.0.1", StatusTableModel::total), QString::number(st.total));
        const QString text = app->activity().log().text();
        // No probe failed, so there must be as many good lines in the log as probes in the record.
        QCOMPARE(text.count("[127.0.0.1] Ping OK"), int(st.total));

        QFile report(f.path("loopback.txt"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QStringList lines = lines_of(report.readAll());
        // The lines are picked by their place in a report on one address: the head comes first and
        // the address's own block starts at 10. A line added to the report's head would shift all
        // of these.
        QCOMPARE(lines[1], QString("   REPORT — ORVALIS"));
        // The length runs from the real start to the real end, so up to two seconds more than the
        // three asked for are accepted.
        QVERIFY(
            QRegularExpression(R"(^  Durata       : [3-5] secondi$)").match(lines[6]).hasMatch());
        QCOMPARE(lines[7], QString("  IP monitorati: 1"));
        QCOMPARE(lines[10], QString("  IP: 127.0.0.1"));
        QCOMPARE(lines[14], QString("  Successo     : 100.0%"));
        QCOMPARE(lines[16], QString("  >>> CONNESSIONE OK <<<"));
        // The empty third item is what splitting leaves after the last line break, so this also
        // checks that the report ends with one.
        QCOMPARE(lines.mid(lines.size() - 3),
                 (QStringList{"   FINE REPORT", QString(64, '='), ""}));
    }
};

// Makes the application object and runs the slots. The .moc file is included after it because a
// class with Q_OBJECT that is declared in a .cpp file needs its generated code in that same file.
QTEST_MAIN(TestRunWindow)
#include "test_run_window.moc"
