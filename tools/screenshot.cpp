// SPDX-License-Identifier: GPL-3.0-or-later

// Takes a picture of the main window for the documentation.
//
//   orvalis_screenshot [--tab N] [--addresses N] [--demo-log] [--run-seconds S]
//                      [--outage A,B:F-L]...
//                      [--size WxH] --out FILE.png
//
// --tab N          select tab N (0, 1 or 2) before the picture
// --addresses N    set the number of address fields to N (1..20)
// --demo-log       fill the activity log with a few sample lines
// --duration MIN   the run's duration in minutes (default 5); a short one
//                  lets the picture show a finished run
// --run-seconds S  start a run over 127.0.0.x with a simulated probe (no
//                  network is touched) and take the picture after S seconds;
//                  the report goes to the temporary folder
// --outage A,B:F-L the addresses numbered A, B, ... (1 for 127.0.0.1) fail
//                  their probes F to L (counted from 1); may be given more
//                  than once. Without it the third address misses its 4th
//                  to 6th probe and the second its 9th.
// --size WxH       window size (default 980x900, the size at start-up)
// --report NAME    the report name typed in the form (with --run-seconds);
//                  a name in a missing folder shows a report not written
// --pause          pause the run before the picture
// --email-error T  show a result e-mail that failed with description T
// --oauth-demo     load e-mail settings with an OAuth login to Microsoft 365,
//                  signed in (a made-up account; nothing is contacted)
// --tooltip R,X    hover pixel column X of row R's timeline strip (from 0)
//                  and picture the screen, tooltip included
// --real-ping      probe with the system's ping instead of the simulated
//                  probe (the addresses are still 127.0.0.x)
// --report-dir DIR the run's report goes to DIR (kept) instead of the
//                  temporary folder
// --until-end      with --run-seconds: after those seconds, wait on until the
//                  run has ended and its report is written (at most 2 minutes
//                  more; exit status 1 if it has not)
//
// The settings file lives in a temporary folder and every dialog is answered
// by a fake, so the picture never depends on the machine it is taken on.
// Run it under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" orvalis_screenshot ...
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "core/common/atomic_file.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"
#include "fake_dialogs.h"
#include "gui/activity_page.h"
#include "gui/email_settings_page.h"
#include "gui/main_window.h"
#include "gui/palette.h"
#include "gui/status_panel.h"
#include "gui/widgets/status_table_view.h"
#include "setup_parts.h"

using namespace orvalis;

namespace {

void wait_ms(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void fill_demo_log(MainWindow &app)
{
    app.activity().append(
        QStringLiteral(
            "\u2550\u2550\u2550 Test avviato su 3 indirizzi, durata 5 min \u2550\u2550\u2550"),
        LogTag::header);
    app.activity().append(QStringLiteral("127.0.0.1 \u2192 Ping OK"), LogTag::ok);
    app.activity().append(QStringLiteral("127.0.0.2 \u2192 Ping OK"), LogTag::ok);
    app.activity().append(QStringLiteral("127.0.0.3 \u2192 Ping FALLITO"), LogTag::error);
    app.activity().append(QStringLiteral("127.0.0.3 \u2192 inizio interruzione"), LogTag::warning);
    app.activity().append(QStringLiteral("127.0.0.1 \u2192 Ping OK"), LogTag::ok);
    app.activity().append(
        QStringLiteral("127.0.0.3 \u2192 Ping OK, connessione ripristinata dopo 2.0 s"),
        LogTag::ok);
    app.activity().append(QStringLiteral("Report in preparazione\u2026"), LogTag::info);
}

// Probes F to L of the listed addresses fail.
struct Outage {
    QList<int> addresses; // 1 for 127.0.0.1
    int first = 0;
    int last = 0;
};

// "A,B:F-L" as an outage; nothing when it is not one.
std::optional<Outage> parse_outage(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    Outage o;
    for (const QString &a : parts[0].split(QLatin1Char(','))) {
        bool ok = false;
        const int n = a.toInt(&ok);
        if (!ok || n < 1 || n > 20)
            return std::nullopt;
        o.addresses << n;
    }
    const QStringList range = parts[1].split(QLatin1Char('-'));
    bool ok_first = false;
    bool ok_last = false;
    if (range.size() != 2)
        return std::nullopt;
    o.first = range[0].toInt(&ok_first);
    o.last = range[1].toInt(&ok_last);
    if (!ok_first || !ok_last || o.first < 1 || o.last < o.first)
        return std::nullopt;
    return o;
}

// Whether probe `n` (from 1) of address number `address` fails.
bool fails(const std::vector<Outage> &script, int address, int n)
{
    for (const Outage &o : script)
        if (o.addresses.contains(address) && n >= o.first && n <= o.last)
            return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({QStringLiteral("tab"), QStringLiteral("Tab to select."), QStringLiteral("N"),
                   QStringLiteral("0")});
    cli.addOption({QStringLiteral("addresses"), QStringLiteral("Number of address fields."),
                   QStringLiteral("N")});
    cli.addOption(
        {QStringLiteral("demo-log"), QStringLiteral("Fill the activity log with sample lines.")});
    cli.addOption({QStringLiteral("run-seconds"),
                   QStringLiteral("Run with a simulated probe for S seconds first."),
                   QStringLiteral("S"), QStringLiteral("0")});
    cli.addOption({QStringLiteral("duration"),
                   QStringLiteral("Run duration in minutes (with --run-seconds)."),
                   QStringLiteral("MIN"), QStringLiteral("5")});
    cli.addOption({QStringLiteral("outage"),
                   QStringLiteral("Addresses A,B,... fail their probes F to L (repeatable)."),
                   QStringLiteral("A,B:F-L")});
    cli.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH")});
    cli.addOption({QStringLiteral("report"), QStringLiteral("Report name typed in the form."),
                   QStringLiteral("NAME")});
    cli.addOption({QStringLiteral("pause"), QStringLiteral("Pause the run before the picture.")});
    cli.addOption({QStringLiteral("email-error"),
                   QStringLiteral("Show a failed result e-mail with this description."),
                   QStringLiteral("TEXT")});
    cli.addOption({QStringLiteral("oauth-demo"),
                   QStringLiteral("Load e-mail settings with a signed-in OAuth login.")});
    cli.addOption({QStringLiteral("tooltip"),
                   QStringLiteral("Hover column X of row R's timeline and picture the screen."),
                   QStringLiteral("R,X")});
    cli.addOption(
        {QStringLiteral("real-ping"), QStringLiteral("Probe 127.0.0.x with the system's ping.")});
    cli.addOption({QStringLiteral("report-dir"), QStringLiteral("Folder for the run's report."),
                   QStringLiteral("DIR")});
    cli.addOption({QStringLiteral("until-end"),
                   QStringLiteral("Wait until the run has ended (with --run-seconds).")});
    cli.addOption(
        {QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("FILE")});
    cli.process(qapp);
    if (!cli.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "orvalis_screenshot: --out FILE.png is required\n");
        return 2;
    }

    std::vector<Outage> script;
    for (const QString &text : cli.values(QStringLiteral("outage"))) {
        const std::optional<Outage> o = parse_outage(text);
        if (!o) {
            std::fprintf(stderr,
                         "orvalis_screenshot: --outage wants A,B:F-L (addresses 1 to 20, probes "
                         "F to L from 1), e.g. 1,2:8-12; got \"%s\"\n",
                         qPrintable(text));
            return 2;
        }
        script.push_back(*o);
    }

    // Taken now: a run changes the working directory.
    const QString out = QFileInfo(cli.value(QStringLiteral("out"))).absoluteFilePath();

    QTemporaryDir dir;
    auto dialogs = std::make_shared<FakeDialogs>();
    AppSeams seams;
    seams.dialogs = dialogs;
    seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
    // A probe that never leaves the process. The same probes fail on every
    // machine: the scripted ones, or else the third address misses its 4th to
    // 6th and the second its 9th, so the picture shows outages and their ends.
    struct ProbeCount {
        std::mutex mutex;
        QHash<QString, int> seen;
    };
    auto count = std::make_shared<ProbeCount>();
    if (!cli.isSet(QStringLiteral("real-ping")))
        seams.probe = [count, script](const QString &address) {
            int n;
            {
                std::lock_guard lock(count->mutex);
                n = count->seen[address]++;
            }
            QThread::msleep(20);
            if (!script.empty())
                return !fails(script, address.section(QLatin1Char('.'), 3).toInt(), n + 1);
            if (address.endsWith(QLatin1String(".3")))
                return n < 3 || n > 5;
            if (address.endsWith(QLatin1String(".2")))
                return n != 8;
            return true;
        };

    if (cli.isSet(QStringLiteral("demo-log"))) {
        // Sample lines one second apart, the same on every machine.
        auto tick = std::make_shared<int>(0);
        seams.now = [tick] {
            return QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)).addSecs((*tick)++);
        };
    }

    MainWindow window(seams);
    MainWindow &app = window;
    if (cli.isSet(QStringLiteral("size"))) {
        const QStringList wh = cli.value(QStringLiteral("size")).split(QLatin1Char('x'));
        if (wh.size() != 2 || wh[0].toInt() <= 0 || wh[1].toInt() <= 0) {
            std::fprintf(stderr, "orvalis_screenshot: --size wants WxH, e.g. 980x1400\n");
            return 2;
        }
        window.resize(wh[0].toInt(), wh[1].toInt());
    }
    window.show();
    wait_ms(200);

    if (cli.isSet(QStringLiteral("addresses")) && setup_parts(app).count) {
        setup_parts(app).count->setValue(cli.value(QStringLiteral("addresses")).toInt());
        refresh_fields(app.setup_page());
    }
    if (cli.isSet(QStringLiteral("demo-log")))
        fill_demo_log(app);
    if (cli.isSet(QStringLiteral("oauth-demo"))) {
        EmailSettings e;
        e.smtp_server = QStringLiteral("smtp.office365.com");
        e.smtp_user = QStringLiteral("helpdesk@contoso.com");
        e.smtp_to = QStringLiteral("noc@contoso.com");
        e.email_enabled = true;
        e.saved_at = QStringLiteral("2025-03-05 14:07:09");
        e.smtp_login = SMTP_LOGIN_OAUTH2;
        e.oauth_client_id = QStringLiteral("4a1f6c2e-9b3d-4e57-8f10-2c6d7e8a9b01");
        e.oauth_tenant = QStringLiteral("contoso.onmicrosoft.com");
        e.oauth_refresh_enc = scramble(QStringLiteral("demo-refresh-token"));
        e.oauth_account = QStringLiteral("helpdesk@contoso.com");
        write_file_atomically(seams.config_file, write_settings_json(e), true);
        app.email().load_settings();
    }

    const int run_seconds = cli.value(QStringLiteral("run-seconds")).toInt();
    if (run_seconds > 0) {
        // Loopback addresses only, and the simulated probe above.
        for (int i = 0; i < setup_parts(app).address_entries().size(); ++i)
            setup_parts(app).address_entries()[i]->setText(QStringLiteral("127.0.0.%1").arg(i + 1));
        if (setup_parts(app).duration)
            setup_parts(app).duration->setText(cli.value(QStringLiteral("duration")));
        if (cli.isSet(QStringLiteral("report")))
            setup_parts(app).report_name->setText(cli.value(QStringLiteral("report")));
        // The report keeps the form's name and lands in the temporary folder
        // or the one asked for.
        QDir::setCurrent(cli.isSet(QStringLiteral("report-dir"))
                             ? QFileInfo(cli.value(QStringLiteral("report-dir"))).absoluteFilePath()
                             : dir.path());
        app.start_run();
        wait_ms(run_seconds * 1000);
        if (cli.isSet(QStringLiteral("until-end"))) {
            // However long it takes on a busy machine: the end is an event.
            QTimer wake; // the loop looks again at least this often
            wake.start(50);
            QElapsedTimer t;
            t.start();
            const auto ended = [&] {
                return setup_parts(app).start->isEnabled() && !run_going(app);
            };
            while (!ended() && t.elapsed() < 120000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!ended()) {
                std::fprintf(stderr, "orvalis_screenshot: the run did not end\n");
                return 1;
            }
        }
    }

    if (cli.isSet(QStringLiteral("pause")) && setup_parts(app).pause->isEnabled())
        app.toggle_pause();
    if (cli.isSet(QStringLiteral("email-error")))
        app.status_panel().show_email(QStringLiteral("\u2716  Errore invio: ")
                                          + cli.value(QStringLiteral("email-error")),
                                      Tone::failed);

    tabs_of(app)->setCurrentIndex(cli.value(QStringLiteral("tab")).toInt());
    wait_ms(300);
    QPixmap picture = window.grab();
    if (cli.isSet(QStringLiteral("tooltip"))) {
        const QStringList rx = cli.value(QStringLiteral("tooltip")).split(QLatin1Char(','));
        StatusTableView *table = setup_parts(app).status_view();
        const int row = rx.size() == 2 ? rx[0].toInt() : -1;
        if (!table || row < 0 || row >= table->table()->rowCount()) {
            std::fprintf(stderr, "orvalis_screenshot: --tooltip wants R,X of a row shown\n");
            return 2;
        }
        // X counts from the strip's left edge, as it always has.
        const QRect strip = table->strip_rect(row);
        const QPoint at(strip.left() + rx[1].toInt(), strip.center().y());
        QWidget *vp = table->viewport();
        QHelpEvent help(QEvent::ToolTip, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &help);
        wait_ms(500);
        picture = window.screen()->grabWindow(0); // the tooltip is a window of its own
    }
    if (!picture.save(out, "PNG")) {
        std::fprintf(stderr, "orvalis_screenshot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
