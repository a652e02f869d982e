// SPDX-License-Identifier: GPL-3.0-or-later

// The e-mail settings page on its own: its widgets, the box that enables
// the inputs, the protocol buttons, the checks before a run and the SMTP
// test's way back to the page.
#include <QtTest>

#include "gui/palette.h"
#include "settings_fixture.h"

using namespace orvalis;

namespace {

// Asks whether the whole list is in one given state, so a mixed list fails for true and for false
// alike, and an empty list passes for both. isEnabled() also answers false for a widget whose
// parent is disabled.
bool all_enabled(const QList<QWidget *> &widgets, bool enabled)
{
    for (QWidget *w : widgets)
        if (w->isEnabled() != enabled)
            return false;
    return true;
}

// Takes the colour from the label's palette, under the WindowText role, so the tests can compare
// it with the constants of gui/palette.h.
QColor text_color(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

} // namespace

// Drives the settings page through clicks and typed text, then reads back the widgets, the
// settings struct and the recorded error dialogs. Each test builds a SettingsPage of its own, so
// no text, tick or lock carries over to the next. A slot ending in _data fills the table for the
// slot of the same name, which Qt Test runs once per row.
class TestEmailTab : public QObject {
    Q_OBJECT
private slots:
    // The state before anything is typed or clicked. Later tests lean on it: the first click on
    // the box ticks it, and the port starts as 587 with STARTTLS selected.
    void starts_disabled_with_the_defaults()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        QVERIFY(!t->email_enabled());
        // An empty optional is how the page says that no result e-mail is wanted.
        QVERIFY(!t->result_email());
        // The page has two groups of widgets: those that stay usable whatever the box says, and
        // the inputs that follow it.
        QVERIFY(all_enabled(w.always_enabled(), true));
        QVERIFY(all_enabled(w.inputs(), false));
        QVERIFY(!w.server->text().isEmpty());
        QCOMPARE(w.port->text(), QString("587"));
        QCOMPARE(t->settings().protocol, QString("STARTTLS"));
        QVERIFY(w.starttls->isChecked() && !w.ssl->isChecked());
        QCOMPARE(w.user->text(), QString());
        QCOMPARE(w.pass->text(), QString());
        QCOMPARE(w.to->text(), QString());
        QCOMPARE(w.test_status->text(), QString());
        QCOMPARE(w.file_status->text(), QString("Nessuna configurazione salvata."));
        QCOMPARE(text_color(w.file_status), QColor(C_MUTED));
    }

    // One row per widget: the object name to find it by, then the accessible name and the text it
    // must have. An empty cell means the value is not compared, so an expected empty string cannot
    // be written in this table.
    void widgets_keep_their_names_and_texts_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("accessible"); // empty: not checked
        QTest::addColumn<QString>("text"); // empty: not checked
        QTest::newRow("server") << email_page::SERVER << "Server SMTP:"
                                << "";
        QTest::newRow("port") << email_page::PORT << "Porta:"
                              << "";
        QTest::newRow("sender") << email_page::SENDER << "Email mittente:"
                                << "";
        QTest::newRow("password") << email_page::PASSWORD << "Password:"
                                  << "";
        QTest::newRow("recipient") << email_page::RECIPIENT << "Destinatario:"
                                   << "";
        // The box and the radio buttons are listed with the same string twice: the accessible name
        // has to match the visible label.
        QTest::newRow("box") << email_page::ENABLED
                             << "Invia email automaticamente al termine del test"
                             << "Invia email automaticamente al termine del test";
        QTest::newRow("STARTTLS") << email_page::STARTTLS
                                  << "STARTTLS  (porta 587 — Gmail, Outlook…)"
                                  << "STARTTLS  (porta 587 — Gmail, Outlook…)";
        QTest::newRow("SSL/TLS") << email_page::SSL_TLS << "SSL/TLS  (porta 465)"
                                 << "SSL/TLS  (porta 465)";
        QTest::newRow("login: password") << email_page::LOGIN_PASSWORD << "Password"
                                         << "Password";
        QTest::newRow("login: OAuth")
            << email_page::LOGIN_OAUTH << "OAuth 2.0  (Microsoft 365, Google…)"
            << "OAuth 2.0  (Microsoft 365, Google…)";
        QTest::newRow("provider") << email_page::OAUTH_PROVIDER << "Provider:"
                                  << "";
        QTest::newRow("client ID") << email_page::OAUTH_CLIENT_ID << "Client ID:"
                                   << "";
        // The one input in the table with a text to check: the tenant starts out filled in.
        QTest::newRow("tenant") << email_page::OAUTH_TENANT << "Tenant:"
                                << "organizations";
        QTest::newRow("client secret") << email_page::OAUTH_SECRET << "Client secret:"
                                       << "";
        QTest::newRow("authorization URL") << email_page::OAUTH_AUTH_URL << "URL di autorizzazione:"
                                           << "";
        QTest::newRow("token URL") << email_page::OAUTH_TOKEN_URL << "URL dei token:"
                                   << "";
        QTest::newRow("scope") << email_page::OAUTH_SCOPE << "Scope:"
                               << "";
        // From here on the rows are push buttons, which are checked by their caption alone.
        QTest::newRow("sign-in") << email_page::SIGN_IN_BUTTON << ""
                                 << "🔑  Accedi…";
        QTest::newRow("test button") << email_page::TEST_BUTTON << ""
                                     << "⚡  Testa connessione SMTP";
        QTest::newRow("save") << email_page::SAVE_BUTTON << ""
                              << "💾  Salva configurazione";
        QTest::newRow("load") << email_page::LOAD_BUTTON << ""
                              << "📂  Carica configurazione";
        QTest::newRow("delete") << email_page::DELETE_BUTTON << ""
                                << "🗑  Elimina configurazione";
    }
    void widgets_keep_their_names_and_texts()
    {
        QFETCH(QString, object);
        QFETCH(QString, accessible);
        QFETCH(QString, text);
        SettingsPage t;
        // findChild searches the whole tree below the page, so moving a widget into another group
        // or layout does not break this test, while renaming its object does.
        QWidget *w = t.page->findChild<QWidget *>(object);
        // QVERIFY returns from the slot when it fails, so the lines below can use the pointer.
        QVERIFY(w);
        if (!accessible.isEmpty())
            QCOMPARE(w->accessibleName(), accessible);
        // The text is read as a Qt property by name, which works alike for line edits, check
        // boxes, radio buttons and push buttons without a cast to each class.
        if (!text.isEmpty())
            QCOMPARE(w->property("text").toString(), text);
    }

    void the_password_is_masked()
    {
        SettingsPage t;
        QCOMPARE(t.w->pass->echoMode(), QLineEdit::Password);
        // The style sheet gives the mask as a decimal Unicode code point: 9679 is U+25CF, a filled
        // circle.
        QVERIFY(t.w->pass->styleSheet().contains("lineedit-password-character: 9679"));
    }

    void the_box_drives_the_inputs()
    {
        SettingsPage t;
        // click() goes the way of a real mouse click, so the page's own handlers run.
        t.w->enabled->click();
        QVERIFY(t->email_enabled());
        QVERIFY(all_enabled(t.w->inputs(), true));
        t.w->enabled->click();
        QVERIFY(all_enabled(t.w->inputs(), false));
    }

    // Locking switches the inputs off once; it is no lasting veto. A tick made while locked brings
    // them back, and unlocking sets them by the box as it stands at that moment.
    void during_a_run_the_box_still_works()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        w.enabled->click();
        t->set_locked(true); // what the start of a run does
        QVERIFY(all_enabled(w.inputs(), false));
        QVERIFY(all_enabled(w.always_enabled(), true));
        // The click reaches the box because it belongs to the group that a lock leaves alone.
        w.enabled->click(); // unticked: still disabled
        QVERIFY(!t->email_enabled());
        QVERIFY(all_enabled(w.inputs(), false));
        w.enabled->click(); // ticked: enabled again
        QVERIFY(all_enabled(w.inputs(), true));

        // The end of the run: the inputs follow the box.
        t->set_locked(true);
        // The box is still ticked from the clicks above, so the unlock has to switch the inputs
        // back on.
        t->set_locked(false);
        QVERIFY(all_enabled(w.inputs(), true));
        // Now unticked: the same lock and unlock must leave the inputs off, which shows that the
        // unlock does not simply enable everything.
        w.enabled->click();
        t->set_locked(true);
        t->set_locked(false);
        QVERIFY(all_enabled(w.inputs(), false));
    }

    void a_protocol_click_sets_the_port()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        // Needed first: click() does nothing on a disabled button, and the protocol buttons are
        // inputs.
        w.enabled->click();
        // A port that neither protocol sets, so that the replacement below can be seen.
        w.port->setText("2525");
        w.ssl->click();
        QCOMPARE(t->settings().protocol, QString("SSL"));
        QCOMPARE(w.port->text(), QString("465"));
        w.port->setText("2525");
        // Clicking a radio button that is already checked emits clicked() but not toggled(), so
        // the port has to be set on the click and not on the change of state.
        w.ssl->click(); // already selected: still replaces the port
        QCOMPARE(w.port->text(), QString("465"));
        w.starttls->click();
        QCOMPARE(t->settings().protocol, QString("STARTTLS"));
        QCOMPARE(w.port->text(), QString("587"));
        w.port->setText("25");
        w.starttls->click();
        QCOMPARE(w.port->text(), QString("587"));
        QVERIFY(w.starttls->isChecked() && !w.ssl->isChecked());
    }

    // Setting the protocol from code differs from a click: it moves the selection but leaves the
    // port as it is, so a port loaded or typed earlier is not overwritten.
    void setting_the_protocol_selects_its_button()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        t->set_protocol("SSL");
        QVERIFY(w.ssl->isChecked() && !w.starttls->isChecked());
        QCOMPARE(w.port->text(), QString("587")); // no port change
        // A name with no button leaves both unchecked, yet settings() gives it back unchanged. Qt
        // refuses to uncheck the checked button of an exclusive group, so this state needs
        // exclusivity lifted for a moment; the clicks below check that it is back.
        t->set_protocol("LMTP");
        QVERIFY(!w.ssl->isChecked() && !w.starttls->isChecked());
        QCOMPARE(t->settings().protocol, QString("LMTP"));
        w.enabled->click();
        w.ssl->click(); // a click still chooses, and the group stays exclusive
        w.starttls->click();
        QVERIFY(w.starttls->isChecked() && !w.ssl->isChecked());
        QCOMPARE(t->settings().protocol, QString("STARTTLS"));
    }

    void the_result_email_follows_the_box()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        // The blanks and the tab around these values are there to show which fields get trimmed.
        w.server->setText(" smtp.local ");
        w.user->setText(" a@b ");
        w.pass->setText(" pw ");
        w.to->setText("\tc@d ");
        // Filled fields are not enough; without the tick there is still no e-mail to send.
        QVERIFY(!t->result_email());
        w.enabled->click();
        const std::optional<SmtpSettings> s = t->result_email();
        QVERIFY(s);
        QCOMPARE(s->server, QString("smtp.local"));
        QCOMPARE(s->port, QString("587"));
        QCOMPARE(s->protocol, QString("STARTTLS"));
        QCOMPARE(s->sender, QString("a@b"));
        // The password is the exception to the trimming: a blank may be part of it, so it is
        // passed on exactly as typed.
        QCOMPARE(s->password, QString(" pw "));
        QCOMPARE(s->recipient, QString("c@d"));
        QCOMPARE(s->timeout_ms, DEFAULT_SMTP_TIMEOUT_MS);
    }

    // The fields are checked in the order server, sender, recipient, password, and the first empty
    // one gives the message. Several rows leave more than one field empty to pin that order.
    void check_before_run_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: passes
        // With the box unticked nothing is required, so even an empty page lets the run start.
        QTest::newRow("unticked, all empty") << false << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "";
        QTest::newRow("all filled") << true << "smtp.local"
                                    << "a@b"
                                    << "c@d"
                                    << "pw"
                                    << "";
        QTest::newRow("server of blanks") << true << "   "
                                          << "a@b"
                                          << "c@d"
                                          << "pw"
                                          << "Inserire il server SMTP.";
        QTest::newRow("all three empty") << true << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "Inserire il server SMTP.";
        // The recipient is empty too, but the sender comes first and is the one reported. A blank
        // and a tab count as empty.
        QTest::newRow("sender empty") << true << "smtp.local"
                                      << " \t"
                                      << ""
                                      << "pw"
                                      << "Inserire il email mittente.";
        // Here the password is missing as well, and the recipient wins.
        QTest::newRow("recipient empty") << true << "smtp.local"
                                         << "a@b"
                                         << " "
                                         << ""
                                         << "Inserire il email destinatario.";
        // The blanks around the server are accepted; the check goes on to the password.
        QTest::newRow("password empty") << true << " smtp.local "
                                        << "a@b"
                                        << "c@d"
                                        << ""
                                        << "Inserire la password.";
        // Blanks do count as a password, in line with its not being trimmed.
        QTest::newRow("password of blanks") << true << "smtp.local"
                                            << "a@b"
                                            << "c@d"
                                            << "   "
                                            << "";
    }
    void check_before_run()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, server);
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, password);
        QFETCH(QString, message);
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        if (ticked)
            w.enabled->click();
        // setText() works on disabled fields too, so the unticked row is filled in the same way.
        w.server->setText(server);
        w.user->setText(sender);
        w.to->setText(recipient);
        w.pass->setText(password);
        QCOMPARE(t->check_before_run(), message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(t.dialogs->errors.size(), 0);
        } else {
            // One dialog even when several fields are empty: the check stops at the first problem.
            QCOMPARE(t.dialogs->errors.size(), 1);
            // Each recorded error is a pair of title and message.
            QCOMPARE(t.dialogs->errors[0].first, QString("Errore Email"));
            QCOMPARE(t.dialogs->errors[0].second, message);
        }
        // The fields keep what was typed.
        QCOMPARE(w.server->text(), server);
        QCOMPARE(w.pass->text(), password);
    }

    // A port that cannot pass fails the test before any connection: the
    // outcome comes back through the UI channel to the page.
    void the_connection_test_reports_back_to_the_page()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        w.enabled->click();
        w.server->setText("127.0.0.1");
        w.port->setText("abc");
        w.test->click();
        // No event loop has turned since the click, so the outcome cannot have arrived yet and
        // these three checks do not race with it.
        QCOMPARE(w.test_status->text(), QString("Connessione in corso\u2026"));
        QCOMPARE(text_color(w.test_status), QColor(C_WARN));
        QVERIFY(!w.test->isEnabled());
        // The wait turns the event loop, which the outcome needs to reach the page. The button
        // coming back is the sign that the test is over.
        QTRY_VERIFY_WITH_TIMEOUT(w.test->isEnabled(), 20000);
        QCOMPARE(w.test_status->text(), QString("\u2716  porta non valida: \"abc\""));
        QCOMPARE(text_color(w.test_status), QColor(C_ERR));
        // The message quotes what the user typed; as plain text, a value that looks like HTML is
        // shown and not rendered.
        QCOMPARE(w.test_status->textFormat(), Qt::PlainText);
    }

    // A page and its account that go away while their test runs are never
    // touched by it.
    void a_closed_page_drops_the_outcome()
    {
        // Held by pointer so that its parts, and then the fixture itself, can be destroyed at
        // chosen points.
        auto t = std::make_unique<SettingsPage>();
        t->w->enabled->click();
        t->w->port->setText("abc");
        t->w->test->click();
        // The page goes before any event loop turn, so the outcome is certain to find it gone. Its
        // widgets go with it: t->w must not be used from here on.
        t->page.reset();
        t->account.reset();
        // The test's thread holds the channel until it has posted its
        // outcome; once the fixture is its only holder, the outcome is
        // queued, and the next turn of the event loop runs it (on no page).
        QTRY_COMPARE_WITH_TIMEOUT(t->ui.use_count(), 1L, 20000);
        // The wait above turns the loop as well, so the outcome may have run already; this call
        // covers one queued after the last turn. There is nothing to compare afterwards: the test
        // passes by not crashing.
        QCoreApplication::processEvents();
        // Destroyed last, since the channel had to outlive the queued outcome.
        t.reset();
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below for its slots to be found.
QTEST_MAIN(TestEmailTab)
#include "test_email_tab.moc"
