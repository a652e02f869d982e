// SPDX-License-Identifier: GPL-3.0-or-later

// Text from outside the program (addresses, paths, the recipient, server
// and system error descriptions, the settings file) is shown as typed:
// every label and box that can show it takes plain text, so markup in it is
// never rendered and an image it names is never loaded.
#include <QtTest>

#include <QAccessible>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTextDocument>
#include <QToolTip>

#include <functional>

#include "activity_parts.h"
#include "app_fixture.h"
#include "email_widgets.h"
#include "gui/palette.h"
#include "gui/qt_dialogs.h"
#include "in_dir.h"
#include "setup_parts.h"
#include "status_parts.h"
#include "status_table_cells.h"
#include "table_feed.h"

using namespace orvalis;

namespace {

const QString MARKUP = QStringLiteral("<b>x</b><img src=\"x.png\">");

// Puts MARKUP somewhere through the program's own path; returns the label
// that shows it.
using Place = std::function<QLabel *(AppFixture &)>;

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Settings whose port cannot pass: the e-mail and the connection test fail
// before any connection, with the port quoted in the description.
void bad_port_settings(MainWindow &app)
{
    const EmailWidgets w(app.email());
    w.server->setText(QStringLiteral("127.0.0.1"));
    w.port->setText(MARKUP);
    w.user->setText(QStringLiteral("a@example.test"));
    w.to->setText(QStringLiteral("b@example.test"));
}

} // namespace

Q_DECLARE_METATYPE(Place)

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void outside_text_is_shown_as_typed_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("shown");
        QTest::newRow("report path") << Place([](AppFixture &f) {
            f.app->status_panel().show_run(QStringLiteral("Test completato"), Tone::ok,
                                           "/tmp/" + MARKUP);
            return status_part(*f.app, status_panel::REPORT_FILE);
        }) << "/tmp/" + MARKUP;
        QTest::newRow("recipient") << Place([](AppFixture &f) {
            f.app->status_panel().show_email(QStringLiteral("Invio in corso"), Tone::waiting,
                                             MARKUP);
            return status_part(*f.app, status_panel::RECIPIENT);
        }) << MARKUP;
        QTest::newRow("e-mail status with the failure's description") << Place([](AppFixture &f) {
            bad_port_settings(*f.app);
            const QString report = f.path(QStringLiteral("r.txt"));
            write_file(report, "report\n");
            f.app->controller().send_email(report, RunSnapshot{}, f.app->email().settings());
            QLabel *status = status_part(*f.app, status_panel::EMAIL_STATUS);
            // The failure comes from the e-mail's thread; the check below
            // says what was shown if it never does.
            (void)QTest::qWaitFor([status] { return status->text().startsWith(u'\u2716'); }, 20000);
            return status;
        }) << "\u2716  Errore invio: porta non valida: \"" + MARKUP + "\"";
        QTest::newRow("SMTP test status") << Place([](AppFixture &f) {
            bad_port_settings(*f.app);
            const EmailWidgets w(f.app->email());
            f.app->email().test_connection();
            const bool back = QTest::qWaitFor([&w] { return w.test->isEnabled(); }, 20000);
            return back ? w.test_status : nullptr;
        }) << "\u2716  porta non valida: \"" + MARKUP + "\"";
        QTest::newRow("saved_at from the settings file") << Place([](AppFixture &f) {
            write_file(f.path(QStringLiteral("orvalis_config.json")),
                       "{\"smtp_server\": \"s\", \"smtp_port\": \"587\", \"smtp_proto\": "
                       "\"STARTTLS\", \"smtp_user\": \"\", \"smtp_pass_enc\": \"\", "
                       "\"smtp_to\": \"\", \"email_enabled\": false, \"saved_at\": \""
                           + QString(MARKUP).replace("\"", "\\\"").toUtf8() + "\"}");
            f.app->email().load_settings();
            return EmailWidgets(f.app->email()).file_status;
        }) << "\u2714  Configurazione caricata (salvata il " + MARKUP + ")";
        // Windows allows no < or > in a file name; entities show it too.
#ifdef Q_OS_WIN
#define EXPORT_NAME "a&amp;b &lt;i&gt;x.txt"
#else
#define EXPORT_NAME "<b>x<b><img src=x.png>.txt"
#endif
        QTest::newRow("exported file name") << Place([](AppFixture &f) {
            f.app->activity().append(QStringLiteral("riga"));
            f.dialogs->save_path = f.path(QStringLiteral(EXPORT_NAME));
            f.app->activity().save_log();
            return activity_parts(f.app->activity()).save_note;
        }) << "\u2714  Salvato: " EXPORT_NAME;
#undef EXPORT_NAME
    }
    void outside_text_is_shown_as_typed()
    {
        QFETCH(Place, place);
        QFETCH(QString, shown);
        AppFixture f;
        QLabel *label = place(f);
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // A tooltip shows the same text as typed, whatever form it takes.
        const QString tip = label->toolTip();
        if (Qt::mightBeRichText(tip)) {
            QTextDocument doc;
            doc.setHtml(tip);
            QCOMPARE(doc.toPlainText(), shown);
        } else if (!tip.isEmpty()) {
            QCOMPARE(tip, shown);
        }
    }

    // The address in its table row: the cell's text as typed (the cell
    // draws it with QPainter::drawText, which takes no markup), for screen
    // readers too, and its tooltip shows it as typed.
    void address_in_the_table_row_is_shown_as_typed()
    {
        AppFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        TableFeed{f.app->controller()}.build({MARKUP});
        QCOMPARE(orvalis::test::cell_text(*f.app, MARKUP, StatusTableModel::address), MARKUP);
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(
            setup_parts(f.app).status_view());
        QCOMPARE(table->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), MARKUP);
        StatusTableView *v = setup_parts(f.app).status_view();
        const QRect cell = v->visualRect(v->table()->index(0, 0));
        QWidget *vp = v->viewport();
        const QPoint at = cell.center();
        QHelpEvent help(QEvent::ToolTip, at, vp->mapToGlobal(at));
        QCoreApplication::sendEvent(vp, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        const QString tip = QToolTip::text();
        QToolTip::hideText();
        QVERIFY(Qt::mightBeRichText(tip));
        QTextDocument doc;
        doc.setHtml(tip);
        QCOMPARE(doc.toPlainText(), MARKUP);
    }

    // Every label of the window takes plain text, whatever it shows now.
    void every_label_is_plain_text()
    {
        AppFixture f;
        TableFeed{f.app->controller()}.build({QStringLiteral("127.0.0.1")});
        f.app->email(); // the tabs built, as once the window is shown
        f.app->activity();
        const QList<QLabel *> labels = f.window.findChildren<QLabel *>();
        QVERIFY(labels.size() > 20);
        for (QLabel *l : labels)
            QVERIFY2(l->textFormat() == Qt::PlainText, qPrintable(l->objectName() + l->text()));
    }

    // The repeated address reaches the box as typed.
    void repeated_address_box_names_it_as_typed()
    {
        AppFixture f;
        InDir in(f.dir.path());
        setup_parts(f.app).count->setValue(2);
        refresh_fields(f.app->setup_page());
        setup_parts(f.app).address_entries()[0]->setText(MARKUP);
        setup_parts(f.app).address_entries()[1]->setText(MARKUP);
        f.app->start_run();
        QCOMPARE(f.dialogs->errors.size(), 1);
        QCOMPARE(f.dialogs->errors[0].first, QStringLiteral("Errore"));
        QCOMPARE(f.dialogs->errors[0].second, "Indirizzo IP ripetuto: " + MARKUP + ".");
        QVERIFY(!run_going(f.app));
    }

    // The real boxes take their text as plain text.
    void message_boxes_take_plain_text_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::newRow("error") << int(QMessageBox::Critical) << int(QMessageBox::Ok);
        QTest::newRow("question") << int(QMessageBox::Question)
                                  << int(QMessageBox::Yes | QMessageBox::No);
    }
    void message_boxes_take_plain_text()
    {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QWidget parent;
        const auto box = make_message_box(
            &parent, QMessageBox::Icon(icon), QStringLiteral("Errore"),
            "Indirizzo IP ripetuto: " + MARKUP + ".", QMessageBox::StandardButtons(buttons));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), "Indirizzo IP ripetuto: " + MARKUP + ".");
        QCOMPARE(box->windowTitle(), QStringLiteral("Errore"));
        QCOMPARE(box->icon(), QMessageBox::Icon(icon));
        QCOMPARE(int(box->standardButtons()), buttons);
        QCOMPARE(box->parentWidget(), &parent);
    }
};

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
