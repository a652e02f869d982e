// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/common/palette.h"
#include "settings_fixture.h"

using namespace orvalis;

namespace {

QList<QWidget *> expected_inputs(const MainApp &app)
{
    return {app.proto_starttls_rb, app.proto_ssl_rb,    app.smtp_server_entry, app.smtp_port_entry,
            app.smtp_user_entry,   app.smtp_pass_entry, app.smtp_to_entry,     app._test_smtp_btn};
}

bool all_enabled(const MainApp &app, bool enabled)
{
    for (QWidget *w : app._email_inputs)
        if (w->isEnabled() != enabled)
            return false;
    return true;
}

QColor text_color(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

} // namespace

class TestEmailTab : public QObject {
    Q_OBJECT
private slots:
    void starts_disabled_with_the_defaults()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        QCOMPARE(app._email_inputs, expected_inputs(app));
        QVERIFY(!app.email_enabled_var());
        QVERIFY(app.email_enabled_chk->isEnabled());
        QVERIFY(all_enabled(app, false));
        for (QPushButton *b : {app._cfg_save_btn, app._cfg_load_btn, app._cfg_delete_btn})
            QVERIFY(b->isEnabled());
        QVERIFY(!app.smtp_server_var().isEmpty());
        QCOMPARE(app.smtp_port_var(), QString("587"));
        QCOMPARE(app.smtp_proto_var(), QString("STARTTLS"));
        QVERIFY(app.proto_starttls_rb->isChecked() && !app.proto_ssl_rb->isChecked());
        QCOMPARE(app.smtp_user_var(), QString());
        QCOMPARE(app.smtp_pass_var(), QString());
        QCOMPARE(app.smtp_to_var(), QString());
        QCOMPARE(app._smtp_status_lbl->text(), QString());
        QCOMPARE(app._test_smtp_btn->text(), QString("⚡  Testa connessione SMTP"));
        QCOMPARE(app._cfg_status_lbl->text(), QString("Nessuna configurazione salvata."));
        QCOMPARE(text_color(app._cfg_status_lbl), QColor(C_MUTED));
    }

    void inputs_are_named_and_the_password_masked()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        QCOMPARE(app.smtp_server_entry->accessibleName(), QString("Server SMTP:"));
        QCOMPARE(app.smtp_port_entry->accessibleName(), QString("Porta:"));
        QCOMPARE(app.smtp_user_entry->accessibleName(), QString("Email mittente:"));
        QCOMPARE(app.smtp_pass_entry->accessibleName(), QString("Password:"));
        QCOMPARE(app.smtp_to_entry->accessibleName(), QString("Destinatario:"));
        QCOMPARE(app.email_enabled_chk->accessibleName(),
                 QString("Invia email automaticamente al termine del test"));
        QCOMPARE(app.proto_starttls_rb->accessibleName(),
                 QString("STARTTLS  (porta 587 — Gmail, Outlook…)"));
        QCOMPARE(app.proto_ssl_rb->accessibleName(), QString("SSL/TLS  (porta 465)"));
        QCOMPARE(app.smtp_pass_entry->echoMode(), QLineEdit::Password);
        QVERIFY(app.smtp_pass_entry->styleSheet().contains("lineedit-password-character: 9679"));
        QCOMPARE(app._cfg_save_btn->text(), QString("💾  Salva configurazione"));
        QCOMPARE(app._cfg_load_btn->text(), QString("📂  Carica configurazione"));
        QCOMPARE(app._cfg_delete_btn->text(), QString("🗑  Elimina configurazione"));
    }

    void the_box_drives_the_inputs()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        app.email_enabled_chk->click();
        QVERIFY(app.email_enabled_var());
        QVERIFY(all_enabled(app, true));
        app.email_enabled_chk->click();
        QVERIFY(all_enabled(app, false));
    }

    void during_a_run_the_box_still_works()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        app.email_enabled_chk->click();
        // What start_test does to this tab.
        app.session().testing = true;
        for (QWidget *w : app._email_inputs)
            w->setEnabled(false);
        QVERIFY(app.email_enabled_chk->isEnabled());
        for (QPushButton *b : {app._cfg_save_btn, app._cfg_load_btn, app._cfg_delete_btn})
            QVERIFY(b->isEnabled());
        app.email_enabled_chk->click(); // unticked: still disabled
        QVERIFY(!app.email_enabled_var());
        QVERIFY(all_enabled(app, false));
        app.email_enabled_chk->click(); // ticked: enabled again
        QVERIFY(all_enabled(app, true));
        app.session().testing = false;
    }

    void a_protocol_click_sets_the_port()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        app.email_enabled_chk->click();
        app.smtp_port_entry->setText("2525");
        app.proto_ssl_rb->click();
        QCOMPARE(app.smtp_proto_var(), QString("SSL"));
        QCOMPARE(app.smtp_port_var(), QString("465"));
        app.smtp_port_entry->setText("2525");
        app.proto_ssl_rb->click(); // already selected: still replaces the port
        QCOMPARE(app.smtp_port_var(), QString("465"));
        app.proto_starttls_rb->click();
        QCOMPARE(app.smtp_proto_var(), QString("STARTTLS"));
        QCOMPARE(app.smtp_port_var(), QString("587"));
        app.smtp_port_entry->setText("25");
        app.proto_starttls_rb->click();
        QCOMPARE(app.smtp_port_var(), QString("587"));
        QVERIFY(app.proto_starttls_rb->isChecked() && !app.proto_ssl_rb->isChecked());
    }

    void setting_the_protocol_selects_its_button()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        app.set_smtp_proto("SSL");
        QVERIFY(app.proto_ssl_rb->isChecked() && !app.proto_starttls_rb->isChecked());
        QCOMPARE(app.smtp_port_var(), QString("587")); // no port change
        app.set_smtp_proto("LMTP");
        QVERIFY(!app.proto_ssl_rb->isChecked() && !app.proto_starttls_rb->isChecked());
        QCOMPARE(app.smtp_proto_var(), QString("LMTP"));
        app.email_enabled_chk->click();
        app.proto_ssl_rb->click(); // a click still chooses, and the group stays exclusive
        app.proto_starttls_rb->click();
        QVERIFY(app.proto_starttls_rb->isChecked() && !app.proto_ssl_rb->isChecked());
        QCOMPARE(app.smtp_proto_var(), QString("STARTTLS"));
    }

    void validate_email_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: passes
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
        QTest::newRow("sender empty") << true << "smtp.local"
                                      << " \t"
                                      << ""
                                      << "pw"
                                      << "Inserire il email mittente.";
        QTest::newRow("recipient empty") << true << "smtp.local"
                                         << "a@b"
                                         << " "
                                         << ""
                                         << "Inserire il email destinatario.";
        QTest::newRow("password empty") << true << " smtp.local "
                                        << "a@b"
                                        << "c@d"
                                        << ""
                                        << "Inserire la password.";
        QTest::newRow("password of blanks") << true << "smtp.local"
                                            << "a@b"
                                            << "c@d"
                                            << "   "
                                            << "";
    }
    void validate_email()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, server);
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, password);
        QFETCH(QString, message);
        SettingsApp t;
        MainApp &app = *t.app;
        if (ticked)
            app.email_enabled_chk->click();
        app.smtp_server_entry->setText(server);
        app.smtp_user_entry->setText(sender);
        app.smtp_to_entry->setText(recipient);
        app.smtp_pass_entry->setText(password);
        QCOMPARE(app._validate_email(), message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(t.dialogs->errors.size(), 0);
        } else {
            QCOMPARE(t.dialogs->errors.size(), 1);
            QCOMPARE(t.dialogs->errors[0].first, QString("Errore Email"));
            QCOMPARE(t.dialogs->errors[0].second, message);
        }
        // The fields keep what was typed.
        QCOMPARE(app.smtp_server_var(), server);
        QCOMPARE(app.smtp_pass_var(), password);
    }
};

QTEST_MAIN(TestEmailTab)
#include "test_email_tab.moc"
