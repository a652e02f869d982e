// SPDX-License-Identifier: GPL-3.0-or-later

// The result e-mail and the connection test as the window shows them,
// against a local aiosmtpd server.
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>

#include "app_fixture.h"
#include "core/report/email_delivery.h"
#include "core/report/html_summary.h"
#include "email_widgets.h"
#include "gui/activity_page.h"
#include "gui/palette.h"
#include "gui/widgets/ui_kit.h"
#include "in_dir.h"
#include "run_fixtures.h"
#include "setup_parts.h"
#include "smtp_test_env.h"
#include "status_parts.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {
// Given both to the server as the login it accepts and to the page as the one it uses, so the two
// agree unless a test changes the field.
const QString PASSWORD = QStringLiteral("pw-Segreto-42");
const QString SENDER = QStringLiteral("mittente@example.test");
const QString DEST = QStringLiteral("noc@example.test");
} // namespace

// Runs the whole window against one local SMTP server that all the tests share. make_app fills in
// the page for that server, a test then sends through the controller or a short run, and the
// outcome is read from the status panel, the log and the message files the server leaves behind.
// Those files are numbered across tests, so a test that has a message delivered must advance
// delivered_, or the following ones read the wrong file.
class TestMailUi : public QObject {
    Q_OBJECT

    TestPki pki_;
    // The server writes each message here as msg-1.json, msg-2.json and so on. Members are
    // destroyed in reverse order, so smtp_ goes before the directory it writes to.
    QTemporaryDir dump_;
    ServerProcess smtp_;
    // The number of the last message a test has claimed. It is raised before reading, so the first
    // message is number 1.
    int delivered_ = 0;

    // Builds a window whose e-mail page is ready to send: box ticked, fields filled, port of the
    // running server. Tests that want a failure spoil one field afterwards.
    std::unique_ptr<AppFixture> make_app(AppSeams seams = {})
    {
        // The server's certificate comes from the test's own authority, so TLS would reject it
        // unless that authority is trusted. It has to be set before the seams are moved into the
        // fixture.
        seams.smtp_trusted_cas = pki_.ca();
        auto f = std::make_unique<AppFixture>(std::move(seams));
        MainWindow &app = *f->app;
        const EmailWidgets w(app.email());
        // Ticked by a click, as a user does: that also enables the inputs.
        if (!w.enabled->isChecked())
            w.enabled->click();
        // The blanks here and in front of the recipient are deliberate: delivery works only if the
        // page trims them.
        w.server->setText(QStringLiteral(" 127.0.0.1 "));
        w.starttls->click(); // sets the port to 587
        // Must follow the click on the protocol, which would otherwise replace the server's port
        // with 587.
        w.port->setText(smtp_.port_text());
        w.user->setText(SENDER);
        w.pass->setText(PASSWORD);
        w.to->setText(QStringLiteral("  ") + DEST);
        return f;
    }

    // What the end of a run leaves for its e-mail: the report, and its path
    // in the status panel.
    static QString finish_run(AppFixture &f)
    {
        MainWindow &app = *f.app;
        const QString path = f.path(QStringLiteral("network_log.txt"));
        // The file is closed, and so flushed, when this function returns; the caller can send the
        // report straight away.
        QFile report(path);
        if (report.open(QIODevice::WriteOnly))
            report.write("   REPORT \xe2\x80\x94 ORVALIS\n");
        // Puts the panel back to the dash, so that whatever a test reads there later comes from
        // its own sending.
        app.status_panel().show_email(QStringLiteral("\u2014"), Tone::muted);
        app.status_panel().show_run(QStringLiteral("Test completato"), Tone::ok, path);
        return path;
    }

    // Reads the server's record of message n. A file that is missing gives an empty object:
    // comparisons with expected values then fail cleanly, and the unticked test uses the same
    // result as proof that nothing arrived.
    QJsonObject delivered(int n) const
    {
        QFile f(dump_.filePath(QStringLiteral("msg-%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // Every probe succeeds; the window's clock is the real one.
    static AppSeams real_run_seams()
    {
        AppSeams seams;
        seams.probe = [](const QString &) { return true; };
        // With the real clock the time of sending cannot be known beforehand, so tests using these
        // seams compare just the start of the status text. The others set f->clock.
        seams.now = [] { return QDateTime::currentDateTime(); };
        return seams;
    }

    // The last `n` lines of the log, without their "[HH:MM:SS] ".
    static QStringList last_lines(const MainWindow &app, int n)
    {
        // The prefix is 11 characters long: two brackets, eight for the time and a blank. Skipping
        // empty parts drops the one that the final line break would add.
        QStringList lines = app.activity().log().text().split('\n', Qt::SkipEmptyParts);
        for (QString &l : lines)
            l = l.mid(11);
        // With five lines and n = 3 this starts at index 2 and keeps the last three.
        return lines.mid(lines.size() - n);
    }

    // The next message delivered is the result e-mail of the app's finished
    // run: its subject, its summary and the report `report_name` attached.
    void check_email_of_the_run(AppFixture &f, const QString &report_name)
    {
        MainWindow &app = *f.app;
        // Claims the next number, so it may be called once per delivered message and after the
        // status shows the sending as done.
        const QJsonObject got = delivered(++delivered_);
        const RunProgress p = app.controller().progress();
        // The three values are optional and are dereferenced below. A failing check returns from
        // this helper and not from the test that called it, which is why the tests call it last.
        QVERIFY(p.start_time && p.end_time && p.records);
        // Rebuilt from what the controller holds after the run, so the body and subject match only
        // if the e-mail was made from the same records and times.
        const RunSnapshot run{*p.start_time, *p.end_time, *p.records};
        QCOMPARE(got["facts"]["html"].toString(), build_email_body(run));
        QCOMPARE(got["facts"]["subject"].toString(), result_email_subject(run.end_time));
        QCOMPARE(got["facts"]["attachment_filename"].toString(), report_name);
        QFile report(f.path(report_name));
        QVERIFY(report.open(QIODevice::ReadOnly));
        // The attachment travels as base64 in the JSON; decoded, it must equal the report on disk
        // byte for byte.
        QCOMPARE(QByteArray::fromBase64(got["facts"]["attachment_b64"].toString().toLatin1()),
                 report.readAll());
    }

private slots:
    // Qt Test calls this once before the tests and runs none of them if it fails.
    void initTestCase()
    {
        QString err;
        // The certificates must exist before the server starts with them and before make_app asks
        // for the authority.
        QVERIFY2(pki_.make(&err), qPrintable(err));
        QVERIFY2(smtp_.start(QStringLiteral("smtp_server.py"),
                             QStringList{"--mode", "starttls", "--user", SENDER, "--password",
                                         PASSWORD, "--dump-dir", dump_.path(), "--lifetime", "120"}
                                 + pki_.cert_args("srv"),
                             &err),
                 qPrintable(err));
    }

    // Calls the controller directly with a prepared run and report, so the sending is tested
    // without waiting for a real run to end.
    void ticked_box_sends_the_finished_run()
    {
        auto f = make_app();
        MainWindow &app = *f->app;
        const EmailWidgets w(app.email());
        // result_email() is empty for an unticked box, and the call below dereferences it.
        QVERIFY(w.enabled->isChecked());
        const RunSnapshot run = fixtures::outage_run();
        const QString report = finish_run(*f);

        app.controller().send_email(report, run, *app.email().result_email());
        // The notice appears within the call itself, before the event loop turns, so it can be
        // checked without waiting.
        QCOMPARE(status_part(app, status_panel::EMAIL_STATUS)->text(),
                 QString("Invio in corso\u2026"));
        QCOMPARE(text_color(status_part(app, status_panel::EMAIL_STATUS)), C_WARN);
        QCOMPARE(status_part(app, status_panel::RECIPIENT)->text(), DEST);
        QVERIFY(app.activity().log().text().endsWith("] Invio email in corso\u2026\n"));

        // Moved while the e-mail is under way: the outcome is handled in the wait below, so the
        // time shown must be that of the arrival, 00:10:07, and not of the start.
        f->clock = QDateTime(QDate(2025, 3, 6), QTime(0, 10, 7));
        QTRY_COMPARE_WITH_TIMEOUT(status_part(app, status_panel::EMAIL_STATUS)->text(),
                                  QString("\u2714  Inviata alle 00:10:07"), 20000);
        QCOMPARE(text_color(status_part(app, status_panel::EMAIL_STATUS)), C_OK);
        QCOMPARE(status_part(app, status_panel::RECIPIENT)->text(), DEST);
        QVERIFY(app.activity().log().text().endsWith("[00:10:07] Email inviata con successo a "
                                                     + DEST + "\n"));
        // Line numbers start at 0, so the last line is line_count() - 1.
        QCOMPARE(app.activity().log().line_tag(app.activity().log().line_count() - 1),
                 std::optional(LogTag::ok));

        const QJsonObject got = delivered(++delivered_);
        // The envelope recipient is DEST without the blanks that make_app typed in front of it.
        QCOMPARE(got["rcpt_tos"].toArray(), QJsonArray({DEST}));
        QCOMPARE(got["facts"]["html"].toString(), build_email_body(run));
        QCOMPARE(got["facts"]["attachment_filename"].toString(), QString("network_log.txt"));
    }

    void a_finished_run_sends_its_mail()
    {
        auto f = make_app(real_run_seams());
        MainWindow &app = *f->app;
        // The report name below is relative, while check_email_of_the_run looks for it through
        // f->path; the run has to work in the fixture's directory for the two to meet.
        InDir in(f->dir.path());
        start_short_run(app, QStringLiteral("esito.txt"));
        QVERIFY(f->dialogs->errors.isEmpty());
        // Still the dash: nothing is sent while the run goes on.
        QCOMPARE(status_part(app, status_panel::EMAIL_STATUS)->text(), QString("—"));

        QTRY_VERIFY_WITH_TIMEOUT(
            status_part(app, status_panel::EMAIL_STATUS)->text().startsWith("✔  Inviata alle "),
            30000);
        // The order matters: the report is saved before the sending starts, because the e-mail
        // attaches that file.
        QCOMPARE(last_lines(app, 3),
                 QStringList({"=== Test completato. Log salvato. ===", "Invio email in corso…",
                              "Email inviata con successo a " + DEST}));
        check_email_of_the_run(*f, QStringLiteral("esito.txt"));
    }

    void report_saved_later_is_sent_as_the_run_would_have()
    {
        auto f = make_app(real_run_seams());
        MainWindow &app = *f->app;
        InDir in(f->dir.path());
        // The folder does not exist, so the run cannot write its report and ends with it unsaved.
        start_short_run(app, QStringLiteral("manca/esito.txt"));
        // The save button becoming usable marks the end of a run whose report is still to be
        // saved.
        QTRY_VERIFY_WITH_TIMEOUT(save_report_button(app)->isEnabled(), 30000);
        // No report, no e-mail: the run's end decided so as it enabled the
        // button (a sending would show at once), and nothing queued since
        // changes it.
        QCoreApplication::processEvents();
        QCOMPARE(status_part(app, status_panel::EMAIL_STATUS)->text(), QString("\u2014"));

        f->dialogs->save_path = f->path(QStringLiteral("esito.txt"));
        save_report_button(app)->click();
        // Saving the report starts the sending that the run's end held back, within the same
        // click.
        QCOMPARE(status_part(app, status_panel::EMAIL_STATUS)->text(),
                 QString("Invio in corso\u2026"));
        QCOMPARE(status_part(app, status_panel::RECIPIENT)->text(), DEST);
        QTRY_VERIFY_WITH_TIMEOUT(status_part(app, status_panel::EMAIL_STATUS)
                                     ->text()
                                     .startsWith("\u2714  Inviata alle "),
                                 30000);
        QCOMPARE(last_lines(app, 3),
                 QStringList({"Report salvato in " + f->path("esito.txt"), "Invio email in corso…",
                              "Email inviata con successo a " + DEST}));
        // Although sent later, the e-mail carries the run's own records and times, and the
        // attachment takes the name chosen in the dialog.
        check_email_of_the_run(*f, QStringLiteral("esito.txt"));
    }

    void unticked_box_sends_nothing()
    {
        auto f = make_app(real_run_seams());
        MainWindow &app = *f->app;
        InDir in(f->dir.path());
        const EmailWidgets w(app.email());
        // make_app leaves the box ticked, so one click unticks it.
        w.enabled->click(); // unticked before the run
        QVERIFY(!w.enabled->isChecked());
        start_short_run(app, QStringLiteral("esito.txt"));
        // There is no e-mail status to wait for here, so the controller's return to idle marks the
        // end of the run.
        QTRY_VERIFY_WITH_TIMEOUT(app.controller().state() == RunState::idle, 30000);
        const QString log_before = app.activity().log().text();
        // A sending would have shown at once, before any e-mail could go.
        QCoreApplication::processEvents();
        QCOMPARE(status_part(app, status_panel::EMAIL_STATUS)->text(), QString("\u2014"));
        QCOMPARE(app.activity().log().text(), log_before);
        QCOMPARE(last_lines(app, 1), QStringList{"=== Test completato. Log salvato. ==="});
        // Looks one number ahead without raising delivered_, because that number still belongs to
        // the next message a later test sends.
        QVERIFY(delivered(delivered_ + 1).isEmpty());
    }

    void failure_is_shown_and_logged_without_the_password()
    {
        auto f = make_app();
        MainWindow &app = *f->app;
        const EmailWidgets w(app.email());
        QVERIFY(w.enabled->isChecked());
        // The wrong password ends with the right one, so searching the log for PASSWORD below
        // would also find the text typed here.
        w.pass->setText(QStringLiteral("sbagliata-") + PASSWORD);
        const QString report = finish_run(*f);
        app.controller().send_email(report, fixtures::clean_run(), *app.email().result_email());
        // The server's own reply, which must reach both the panel and the log unchanged. The login
        // is refused, so no message file appears and delivered_ stays as it is.
        const QString why = QStringLiteral("535 5.7.8 Authentication credentials invalid");
        QTRY_COMPARE_WITH_TIMEOUT(status_part(app, status_panel::EMAIL_STATUS)->text(),
                                  "\u2716  Errore invio: " + why, 20000);
        QCOMPARE(text_color(status_part(app, status_panel::EMAIL_STATUS)), C_ERR);
        QCOMPARE(status_part(app, status_panel::RECIPIENT)->text(),
                 DEST); // kept from the sending notice
        QVERIFY(app.activity().log().text().endsWith("] Errore invio email: " + why + "\n"));
        QCOMPARE(app.activity().log().line_tag(app.activity().log().line_count() - 1),
                 std::optional(LogTag::error));
        QVERIFY(!app.activity().log().text().contains(PASSWORD));
        QVERIFY(!app.activity().log().text().contains(
            QString::fromLatin1(PASSWORD.toUtf8().toBase64())));
    }

    void email_keeps_its_run_when_the_next_run_starts()
    {
        auto f = make_app();
        MainWindow &app = *f->app;
        const EmailWidgets w(app.email());
        QVERIFY(w.enabled->isChecked());
        const RunSnapshot first = fixtures::outage_run();
        const QString report = finish_run(*f);
        // The run is handed over as a snapshot, and the e-mail has to be built from it whatever
        // the controller holds by the time it goes out.
        app.controller().send_email(report, first, *app.email().result_email());
        // The next run replaces the records and the times at once.
        QVERIFY(app.controller().start(
            RunPlan{{QStringLiteral("127.0.0.99")}, 0.01, f->path(QStringLiteral("next")), {}}));
        QTRY_VERIFY_WITH_TIMEOUT(status_part(app, status_panel::EMAIL_STATUS)
                                     ->text()
                                     .startsWith("\u2714  Inviata alle "),
                                 20000);
        const QJsonObject got = delivered(++delivered_);
        QCOMPARE(got["facts"]["html"].toString(), build_email_body(first));
        // The end time of the first run; the run started meanwhile must not show in the subject.
        QCOMPARE(got["facts"]["subject"].toString(),
                 QString("Risultato test di rete \u2014 2025-03-06 00:10:00"));
    }

    // Looks at the struct the page hands to the sender, with no connection made. The server and
    // the recipient were typed with blanks by make_app.
    void smtp_settings_are_the_trimmed_fields()
    {
        auto f = make_app();
        MainWindow &app = *f->app;
        const EmailWidgets w(app.email());
        w.pass->setText(QStringLiteral("  spazi  "));
        w.ssl->click();
        const SmtpSettings s = app.email().settings();
        QCOMPARE(s.server, QString("127.0.0.1"));
        // Compared with the field and not with the server's port, because the click on SSL has
        // just replaced that port.
        QCOMPARE(s.port, w.port->text().trimmed());
        QCOMPARE(s.protocol, QString("SSL"));
        QCOMPARE(s.sender, SENDER);
        QCOMPARE(s.password, QString("  spazi  "));
        QCOMPARE(s.recipient, DEST);
        // The authority given through the seams has to come out in the settings, or the TLS check
        // against the local server would fail.
        QCOMPARE(s.trusted_cas, pki_.ca());
    }

    // Each row names the field to spoil and the value to put there; an empty field name leaves the
    // working settings from make_app. {port} in a label is filled in when the row runs, as the
    // number is not known before.
    void connection_test_button_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("color");
        QTest::newRow("success") << ""
                                 << ""
                                 << "\u2714  Connessione riuscita" << C_OK;
        QTest::newRow("wrong password")
            << "password"
            << "sbagliata"
            << "\u2716  535 5.7.8 Authentication credentials invalid" << C_ERR;
        QTest::newRow("bad port") << "port"
                                  << "abc"
                                  << "\u2716  porta non valida: \"abc\"" << C_ERR;
        QTest::newRow("closed port")
            << "port"
            << "closed"
            << "\u2716  connessione a 127.0.0.1:{port} non riuscita: Connection refused" << C_ERR;
    }
    void connection_test_button()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, label);
        QFETCH(QString, color);
        auto f = make_app();
        MainWindow &app = *f->app;
        const EmailWidgets w(app.email());
        QVERIFY(w.enabled->isChecked());
        if (field == "password")
            w.pass->setText(value);
        if (field == "port" && value == "closed") {
            // Port 0 lets the system pick a free port. The socket closes at the end of this block,
            // so the number is valid but nothing listens there and the connection is refused.
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            value = QString::number(s.serverPort());
            label.replace("{port}", value);
        }
        if (field == "port")
            w.port->setText(value);

        QVERIFY(w.test->isEnabled());
        w.test->click();
        QCOMPARE(w.test_status->text(), QString("Connessione in corso\u2026"));
        QCOMPARE(text_color(w.test_status), C_WARN);
        QVERIFY(!w.test->isEnabled());
        // The button is off while the test runs and comes back with the outcome, so the label and
        // its colour are read after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(w.test->isEnabled(), 20000);
        QCOMPARE(w.test_status->text(), label);
        QCOMPARE(text_color(w.test_status), color);
    }
};

QTEST_MAIN(TestMailUi)
#include "test_email_window.moc"
