// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/common/palette.h"
#include "core/common/text_format.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"
#include "permissions.h"
#include "settings_fixture.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace orvalis;

namespace {

// Everything the form holds that a load may change.
struct Fields {
    QString server, port, proto, user, pass, to;
    bool starttls_checked, ssl_checked, enabled, inputs_enabled;
    bool operator==(const Fields &) const = default;
};

Fields fields_of(const MainApp &app)
{
    return {app.smtp_server_var(),
            app.smtp_port_var(),
            app.smtp_proto_var(),
            app.smtp_user_var(),
            app.smtp_pass_var(),
            app.smtp_to_var(),
            app.proto_starttls_rb->isChecked(),
            app.proto_ssl_rb->isChecked(),
            app.email_enabled_var(),
            app.smtp_server_entry->isEnabled()};
}

void fill(MainApp &app, const QString &server, const QString &port, const QString &user,
          const QString &pass, const QString &to)
{
    app.smtp_server_entry->setText(server);
    app.smtp_port_entry->setText(port);
    app.smtp_user_entry->setText(user);
    app.smtp_pass_entry->setText(pass);
    app.smtp_to_entry->setText(to);
}

// Ticks the box, chooses SSL/TLS (port 465) and then fills the fields.
void tick_ssl_and_fill(MainApp &app, const QString &server, const QString &port,
                       const QString &user, const QString &pass, const QString &to)
{
    app.email_enabled_chk->click();
    app.proto_ssl_rb->click();
    fill(app, server, port, user, pass, to);
}

QColor status_color(const MainApp &app)
{
    return app._cfg_status_lbl->palette().color(QPalette::WindowText);
}

QString status(const MainApp &app) { return app._cfg_status_lbl->text(); }

const QString SAVED = QStringLiteral(
    "✔  Configurazione salvata il 2025-03-05 14:07:09  (password cifrata)");

QByteArray golden()
{
    QFile f(QStringLiteral(SETTINGS_GOLDEN_DIR "/orvalis_config.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return to_native_line_ends(QString::fromLatin1(f.readAll())).toLatin1();
}

#ifdef Q_OS_UNIX
int mode_of(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}
#endif

} // namespace

class TestConfigFile : public QObject {
    Q_OBJECT
private slots:
    void save_then_load_gives_the_settings_back()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        tick_ssl_and_fill(app, "  smtp.local  ", " 465 ", " anna@example.org", "  pässwörd 1 ",
                          "desk@example.org\t");
        app._cfg_save_btn->click();
        QCOMPARE(status(app), SAVED);
        QCOMPARE(status_color(app), QColor(C_OK));
        // Saving writes nothing back into the form.
        QCOMPARE(app.smtp_server_var(), QString("  smtp.local  "));

        app.email_enabled_chk->click();
        app.proto_starttls_rb->click();
        fill(app, "x", "1", "y", "z", "w");
        app._cfg_load_btn->click();
        QCOMPARE(status(app),
                 QString("✔  Configurazione caricata (salvata il 2025-03-05 14:07:09)"));
        QCOMPARE(status_color(app), QColor(C_OK));
        const Fields expected{"smtp.local",
                              "465",
                              "SSL",
                              "anna@example.org",
                              "  pässwörd 1 ",
                              "desk@example.org",
                              false,
                              true,
                              true,
                              true};
        QCOMPARE(fields_of(app), expected);

        // And so does the next start.
        SettingsApp restart(t.read());
        QCOMPARE(fields_of(*restart.app), expected);
        QCOMPARE(status(*restart.app), status(app));
    }

    void the_file_is_written_byte_for_byte()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        app.email_enabled_chk->click();
        fill(app, "smtp.example.com/x", "587", QStringLiteral("Zoë \"Z\" \\ 😀"), "",
             QStringLiteral("è@example.org"));
        app._save_config();
        const QByteArray expected = golden();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(t.read(), expected);

        fill(app, "", "", "", "", "");
        app._load_config();
        QCOMPARE(app.smtp_user_var(), QStringLiteral("Zoë \"Z\" \\ 😀"));
        QCOMPARE(app.smtp_to_var(), QStringLiteral("è@example.org"));
        QCOMPARE(app.smtp_server_var(), QString("smtp.example.com/x"));
    }

    void an_empty_password_leaves_the_field_as_it_is()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        app._save_config();
        QVERIFY(t.read().contains("\"smtp_pass_enc\": \"\","));
        app.smtp_pass_entry->setText("typed meanwhile");
        app._load_config();
        QCOMPARE(app.smtp_pass_var(), QString("typed meanwhile"));
    }

    void an_empty_object_loads_the_defaults()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        tick_ssl_and_fill(app, "s", "465", "u", "kept", "t");
        t.write("{}");
        app._cfg_load_btn->click();
        QCOMPARE(status(app), QString("✔  Configurazione caricata (salvata il ?)"));
        const Fields expected{"", "587", "STARTTLS", "", "kept", "", true, false, false, false};
        QCOMPARE(fields_of(app), expected);
    }

    void ssl_with_587_loads_unchanged()
    {
        EmailSettings s;
        s.smtp_proto = "SSL";
        s.smtp_port = "587";
        SettingsApp t(write_settings_json(s));
        QCOMPARE(t->smtp_proto_var(), QString("SSL"));
        QCOMPARE(t->smtp_port_var(), QString("587"));
        QVERIFY(t->proto_ssl_rb->isChecked());
    }

    void a_foreign_protocol_is_kept()
    {
        EmailSettings s;
        s.smtp_proto = "TLSv1.3";
        s.smtp_port = "2465";
        SettingsApp t(write_settings_json(s));
        MainApp &app = *t.app;
        QVERIFY(!app.proto_ssl_rb->isChecked() && !app.proto_starttls_rb->isChecked());
        QCOMPARE(app.smtp_proto_var(), QString("TLSv1.3"));
        QCOMPARE(app.smtp_port_var(), QString("2465"));
        app._save_config();
        QVERIFY(t.read().contains("\"smtp_proto\": \"TLSv1.3\","));
    }

    void a_password_from_another_machine_is_dropped_quietly()
    {
        EmailSettings s;
        const QByteArray other_key = _derive_key("elsewhere", "/home/other", app_salt());
        s.smtp_pass_enc = _encrypt("secret", other_key);
        s.saved_at = "2024-01-01 00:00:00";
        SettingsApp t(write_settings_json(s));
        QCOMPARE(status(*t.app),
                 QString("✔  Configurazione caricata (salvata il 2024-01-01 00:00:00)"));
        QVERIFY(t->smtp_pass_var() != QString("secret"));
        QVERIFY(t.dialogs->errors.isEmpty());

        // Not Base64 at all: the field is emptied, still without a message.
        s.smtp_pass_enc = "QUI";
        t.write(write_settings_json(s));
        t->smtp_pass_entry->setText("old");
        t->_load_config();
        QCOMPARE(t->smtp_pass_var(), QString());
        QVERIFY(status(*t.app).startsWith("✔  "));
    }

    void a_missing_file_changes_only_the_status()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        fill(app, "s", "1", "u", "p", "t");
        const Fields before = fields_of(app);
        app._cfg_status_lbl->setText("something");
        app._cfg_load_btn->click();
        QCOMPARE(status(app), QString("Nessuna configurazione salvata."));
        QCOMPARE(status_color(app), QColor(C_MUTED));
        QCOMPARE(fields_of(app), before);

        app._cfg_delete_btn->click();
        QCOMPARE(status(app), QString("Nessuna configurazione da eliminare."));
        QCOMPARE(status_color(app), QColor(C_MUTED));
        QVERIFY(t.dialogs->questions.isEmpty());
        QCOMPARE(fields_of(app), before);
    }

    void delete_answered_no_changes_nothing()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        app._save_config();
        const QByteArray file = t.read();
        t.dialogs->answer_yes = false;
        app._cfg_delete_btn->click();
        QCOMPARE(t.dialogs->questions.size(), 1);
        QCOMPARE(t.dialogs->questions[0].first, QString("Elimina configurazione"));
        QCOMPARE(t.dialogs->questions[0].second,
                 QString("Eliminare la configurazione IMAP salvata?"));
        QCOMPARE(t.read(), file);
        QCOMPARE(status(app), SAVED);
        QCOMPARE(status_color(app), QColor(C_OK));
    }

    void a_confirmed_delete_keeps_the_fields()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        fill(app, "s", "1", "u", "p", "t");
        app._save_config();
        const Fields before = fields_of(app);
        app._cfg_delete_btn->click();
        QCOMPARE(t.dialogs->questions.size(), 1);
        QVERIFY(!QFile::exists(t.path()));
        QCOMPARE(status(app), QString("✔  Configurazione eliminata."));
        QCOMPARE(status_color(app), QColor(C_WARN));
        QCOMPARE(fields_of(app), before);
        app._load_config();
        QCOMPARE(status(app), QString("Nessuna configurazione salvata."));
    }

    void a_bad_file_changes_no_field_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        EmailSettings good;
        good.smtp_server = "other.server";
        good.email_enabled = true;
        const QByteArray text = write_settings_json(good);
        QTest::newRow("invalid JSON") << QByteArray("{\"smtp_server\": \"a\" \"smtp_port\": 1}");
        QTest::newRow("top-level array") << QByteArray("[{\"smtp_server\": \"a\"}]");
        QTest::newRow("string email_enabled")
            << QByteArray("{\"smtp_server\": \"a\", \"email_enabled\": \"true\"}");
        QTest::newRow("truncated") << text.left(text.size() / 2);
        QTest::newRow("invalid UTF-8") << QByteArray("{\"smtp_server\": \"caf\xE9\"}");
        QByteArray huge = "{\"smtp_server\": \"a\"";
        huge += QByteArray(10 * 1024 * 1024, ' ');
        huge += "}";
        QTest::newRow("10 MB") << huge;
    }
    void a_bad_file_changes_no_field()
    {
        QFETCH(QByteArray, bytes);
        SettingsApp t;
        MainApp &app = *t.app;
        tick_ssl_and_fill(app, "mine", "465", "me@x", "pw", "you@y");
        const Fields before = fields_of(app);
        t.write(bytes);
        QElapsedTimer timer;
        timer.start();
        app._cfg_load_btn->click();
        QVERIFY2(status(app).startsWith("✖  Errore caricamento: "), qPrintable(status(app)));
        QVERIFY(status(app).size() > QString("✖  Errore caricamento: ").size());
        QCOMPARE(status_color(app), QColor(C_ERR));
        QCOMPARE(fields_of(app), before);
        QVERIFY(t.dialogs->errors.isEmpty());
        QVERIFY(timer.elapsed() < 5000);
    }

    void a_bad_file_at_start_keeps_the_defaults()
    {
        SettingsApp t(QByteArray("[]"));
        QVERIFY(status(*t.app).startsWith("✖  Errore caricamento: "));
        QCOMPARE(t->smtp_port_var(), QString("587"));
        QVERIFY(!t->email_enabled_var() && !t->smtp_server_entry->isEnabled());
    }

#ifdef Q_OS_UNIX
    void the_file_is_for_its_owner_only()
    {
        SettingsApp t;
        t->_save_config();
        QCOMPARE(mode_of(t.path()), 0600);

        t.write("old");
        QVERIFY(::chmod(QFile::encodeName(t.path()).constData(), 0644) == 0);
        QCOMPARE(mode_of(t.path()), 0644);
        t->_save_config();
        QCOMPARE(status(*t.app), SAVED);
        QCOMPARE(mode_of(t.path()), 0600);
        QVERIFY(t.read().startsWith('{'));
    }

    void a_failed_save_keeps_the_old_file()
    {
        SettingsApp t;
        MainApp &app = *t.app;
        t.write("old content");
        fill(app, "s", "1", "u", "p", "t");

        // A write that runs out of room (a file size limit stands in for a
        // full disk, and holds for root too).
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit tiny = before;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
        app._save_config();
        setrlimit(RLIMIT_FSIZE, &before);
        sigaction(SIGXFSZ, &previous, nullptr);

        QVERIFY2(status(app).startsWith("✖  Errore salvataggio: "), qPrintable(status(app)));
        QCOMPARE(status_color(app), QColor(C_ERR));
        QCOMPARE(t.read(), QByteArray("old content"));
        QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files), QStringList{"orvalis_config.json"});

        // A directory the user may not write to (root may write anywhere).
        if (::geteuid() != 0) {
            QFile::setPermissions(t.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            app._save_config();
            QFile::setPermissions(t.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner);
            QVERIFY(status(app).startsWith("✖  Errore salvataggio: "));
            QCOMPARE(t.read(), QByteArray("old content"));
        }
    }
#endif

    // A settings file the user may not read: the load fails and changes no
    // field; the file stays as it was.
    void an_unreadable_file_changes_no_field()
    {
        ORVALIS_SKIP_AS_ROOT();
        SettingsApp t;
        MainApp &app = *t.app;
        tick_ssl_and_fill(app, "mine", "465", "me@x", "pw", "you@y");
        const Fields before = fields_of(app);
        EmailSettings other;
        other.smtp_server = "other.server";
        const QByteArray bytes = write_settings_json(other);
        t.write(bytes);
        TemporaryMode write_only(t.path(), 0200);
        QVERIFY(write_only.ok());
        app._cfg_load_btn->click();
        QVERIFY2(status(app).startsWith("✖  Errore caricamento: "), qPrintable(status(app)));
        QVERIFY(status(app).size() > QString("✖  Errore caricamento: ").size() + 3);
        QCOMPARE(status_color(app), QColor(C_ERR));
        QCOMPARE(fields_of(app), before);
        QVERIFY(t.dialogs->errors.isEmpty());
        write_only.restore();
        QCOMPARE(t.read(), bytes);
    }

    // A settings folder the user may not write to: save and delete fail,
    // the old file and the fields stay.
    void a_folder_without_write_permission_keeps_the_old_file()
    {
        ORVALIS_SKIP_AS_ROOT();
        SettingsApp t;
        MainApp &app = *t.app;
        t.write("old content");
        fill(app, "s", "1", "u", "p", "t");
        const Fields before = fields_of(app);
        TemporaryMode read_only(t.dir.path(), 0555);
        QVERIFY(read_only.ok());
        app._cfg_save_btn->click();
        QVERIFY2(status(app).startsWith("✖  Errore salvataggio: "), qPrintable(status(app)));
        QVERIFY(status(app).size() > QString("✖  Errore salvataggio: ").size() + 3);
        QCOMPARE(status_color(app), QColor(C_ERR));
        t.dialogs->answer_yes = true;
        app._cfg_delete_btn->click();
        QCOMPARE(t.dialogs->questions.size(), 1);
        QVERIFY2(status(app).startsWith("✖  Errore: "), qPrintable(status(app)));
        QVERIFY(status(app).size() > QString("✖  Errore: ").size() + 3);
        QCOMPARE(status_color(app), QColor(C_ERR));
        read_only.restore();
        QCOMPARE(t.read(), QByteArray("old content"));
        QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"orvalis_config.json"});
        QCOMPARE(fields_of(app), before);
    }

    void a_save_to_an_impossible_place_fails_data()
    {
        QTest::addColumn<QString>("relative_path");
        QTest::newRow("missing directory") << "missing/orvalis_config.json";
        QTest::newRow("path is a directory") << "a_directory";
    }
    void a_save_to_an_impossible_place_fails()
    {
        QFETCH(QString, relative_path);
        SettingsApp t;
        QDir(t.dir.path()).mkdir("a_directory");
        t->CONFIG_FILE = t.dir.filePath(relative_path);
        t->_save_config();
        QVERIFY2(status(*t.app).startsWith("✖  Errore salvataggio: "), qPrintable(status(*t.app)));
        QVERIFY(status(*t.app).size() > QString("✖  Errore salvataggio: ").size());
        QVERIFY(QFileInfo(t.dir.filePath("a_directory")).isDir());

        const bool missing = relative_path.startsWith("missing");
        t->_load_config();
        QVERIFY(status(*t.app).startsWith(missing ? "Nessuna configurazione salvata."
                                                  : "✖  Errore caricamento: "));
        t->_delete_config();
        QVERIFY2(status(*t.app).startsWith(missing ? "Nessuna configurazione da eliminare."
                                                   : "✖  Errore: "),
                 qPrintable(status(*t.app)));
        QCOMPARE(status_color(*t.app), QColor(missing ? C_MUTED : C_ERR));
        QVERIFY(QFileInfo(t.dir.filePath("a_directory")).isDir());
    }

    void the_path_is_fixed_at_start()
    {
        SettingsApp t;
        QCOMPARE(t->CONFIG_FILE, t.path());
        QCOMPARE(t->_BASE_DIR, QCoreApplication::applicationDirPath());
    }
};

QTEST_MAIN(TestConfigFile)
#include "test_config_file.moc"
