// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <QElapsedTimer>
#include <QStandardPaths>

#include "core/common/system_name.h"
#include "core/common/text_format.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"
#include "gui/palette.h"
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
    // Member order is a contract: fields_of() and the tests fill this struct by position. Swapping
    // two strings or two flags would still compile, but would compare the wrong values with each
    // other.
    QString server, port, proto, user, pass, to;
    bool starttls_checked, ssl_checked, enabled, inputs_enabled;
    bool operator==(const Fields &) const = default;
};

// Takes a snapshot of the form. Tests take one before an action and one after it, and compare them
// to show that a failed load, save or delete left the form alone.
Fields fields_of(const SettingsPage &t)
{
    const EmailWidgets &w = *t.w;
    // The protocol comes from settings() and not from the two buttons, so a value that matches
    // neither button still shows in the snapshot. The server field alone tells whether the inputs
    // are enabled.
    return {w.server->text(),   w.port->text(),       t->settings().protocol,  w.user->text(),
            w.pass->text(),     w.to->text(),         w.starttls->isChecked(), w.ssl->isChecked(),
            t->email_enabled(), w.server->isEnabled()};
}

// Sets the texts directly and touches neither the box nor the protocol buttons. setText() also
// works on disabled fields, so a test may fill the form without ticking the box first.
void fill(const SettingsPage &t, const QString &server, const QString &port, const QString &user,
          const QString &pass, const QString &to)
{
    const EmailWidgets &w = *t.w;
    w.server->setText(server);
    w.port->setText(port);
    w.user->setText(user);
    w.pass->setText(pass);
    w.to->setText(to);
}

// Ticks the box, chooses SSL/TLS (port 465) and then fills the fields.
void tick_ssl_and_fill(const SettingsPage &t, const QString &server, const QString &port,
                       const QString &user, const QString &pass, const QString &to)
{
    // click() toggles, so this helper expects a page whose box is still unticked. The texts go in
    // last because choosing the protocol sets a port, and the port passed in has to win.
    t.w->enabled->click();
    t.w->ssl->click();
    fill(t, server, port, user, pass, to);
}

QColor status_color(const SettingsPage &t)
{
    return t.w->file_status->palette().color(QPalette::WindowText);
}

QString status(const SettingsPage &t) { return t.w->file_status->text(); }

// The time is a fixed text, so the page under test has to run on a clock that gives exactly this
// moment. The ending holds for the password login; the OAuth test expects another one.
const QString SAVED = QStringLiteral(
    "✔  Configurazione salvata il 2025-03-05 14:07:09  (password cifrata)");

// Returns an empty array when the file can't be opened, so callers check for that before
// comparing. Without the check, a missing golden file would look like a difference in content.
QByteArray golden(const QString &name = QStringLiteral("orvalis_config.json"))
{
    QFile f(QStringLiteral(SETTINGS_GOLDEN_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character and back, so the detour through QString loses
    // nothing. The UTF-8 bytes C3 A8, for example, become two characters and return as C3 A8.
    return to_native_line_ends(QString::fromLatin1(f.readAll())).toLatin1();
}

#ifdef Q_OS_UNIX
// Returns -1 when stat() fails. No real result can equal that, since the masked bits range from 0
// to 0777.
int mode_of(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type and the set-id and sticky bits, so a regular file with st_mode
    // 0100600 gives 0600.
    return int(st.st_mode & 0777);
}
#endif

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Each test builds its own SettingsPage, so none depends on what another
// left behind. The usual pattern is to act through the widgets (t.w) or the page (t->), then check
// the status line and its colour, the Fields snapshot and the bytes on disk.
class TestConfigFile : public QObject {
    Q_OBJECT
private slots:
    void save_then_load_gives_the_settings_back()
    {
        SettingsPage t;
        // Blanks surround every value here, including a tab after the recipient, to show which
        // fields are trimmed on saving and which are not.
        tick_ssl_and_fill(t, "  smtp.local  ", " 465 ", " anna@example.org", "  pässwörd 1 ",
                          "desk@example.org\t");
        t.w->save->click();
        QCOMPARE(status(t), SAVED);
        QCOMPARE(status_color(t), QColor(C_OK));
        // Saving writes nothing back into the form.
        QCOMPARE(t.w->server->text(), QString("  smtp.local  "));

        // This click unticks the box again. Together with STARTTLS and the throwaway texts, it
        // makes the form differ from the file, so a value that the load failed to bring back would
        // show.
        t.w->enabled->click();
        t.w->starttls->click();
        fill(t, "x", "1", "y", "z", "w");
        t.w->load->click();
        QCOMPARE(status(t), QString("✔  Configurazione caricata (salvata il 2025-03-05 14:07:09)"));
        QCOMPARE(status_color(t), QColor(C_OK));
        // "  smtp.local  " comes back as "smtp.local" and " 465 " as "465". The password keeps its
        // two leading spaces and the trailing one, because blanks may be part of a password.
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
        QCOMPARE(fields_of(t), expected);

        // And so does the next start.
        SettingsPage restart(t.read());
        QCOMPARE(fields_of(restart), expected);
        // No button was clicked on this page, so the equal status line shows that the start itself
        // runs the load.
        QCOMPARE(status(restart), status(t));
    }

    void the_file_is_written_byte_for_byte()
    {
        SettingsPage t;
        t.w->enabled->click();
        // The user name covers a quote and a backslash, which JSON must escape, and an emoji
        // outside the 16-bit range. The password is empty because a scrambled one depends on a key
        // that differs between machines, which no golden file could match.
        fill(t, "smtp.example.com/x", "587", QStringLiteral("Zoë \"Z\" \\ 😀"), "",
             QStringLiteral("è@example.org"));
        t->save_settings();
        const QByteArray expected = golden();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(t.read(), expected);

        // The fields are emptied first, so the values checked below can only come from the file.
        fill(t, "", "", "", "", "");
        t->load_settings();
        QCOMPARE(t.w->user->text(), QStringLiteral("Zoë \"Z\" \\ 😀"));
        QCOMPARE(t.w->to->text(), QStringLiteral("è@example.org"));
        QCOMPARE(t.w->server->text(), QString("smtp.example.com/x"));
    }

    // The OAuth login's file through the form: the provider's fields, no
    // password although one was typed before, not signed in yet.
    void the_oauth_file_is_written_byte_for_byte()
    {
        SettingsPage t;
        t.w->enabled->click();
        t.w->pass->setText(QStringLiteral("typed before"));
        t.w->login_oauth->click();
        // The entry is looked up by its data, not by its label or position. findData() gives -1
        // for an unknown value, and the check of the provider after the restart would then fail.
        t.w->provider->setCurrentIndex(t.w->provider->findData(OAUTH_OTHER));
        fill(t, "smtp.example.com/x", " 587 ", QStringLiteral("Zoë \"Z\" \\ 😀"), "typed before",
             QStringLiteral("è@example.org"));
        t.w->client_id->setText(QStringLiteral(" app-1 "));
        t.w->auth_url->setText(QStringLiteral("https://login.example/authorize"));
        t.w->token_url->setText(QStringLiteral("https://login.example/token"));
        t.w->scope->setText(QStringLiteral("smtp offline_access"));
        t->save_settings();
        QCOMPARE(status(t),
                 QStringLiteral("✔  Configurazione salvata il 2025-03-05 14:07:09  (accesso OAuth "
                                "cifrato)"));
        const QByteArray expected = golden(QStringLiteral("orvalis_config_oauth.json"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(t.read(), expected);

        SettingsPage restart(t.read());
        QVERIFY(restart.w->login_oauth->isChecked());
        QCOMPARE(restart.w->provider->currentData().toString(), OAUTH_OTHER);
        QCOMPARE(restart.w->client_id->text(), QStringLiteral("app-1"));
        QCOMPARE(restart.w->user->text(), QStringLiteral("Zoë \"Z\" \\ 😀"));
        QCOMPARE(restart.w->pass->text(), QString());
        QVERIFY(!restart->signed_in());
    }

    void an_empty_password_leaves_the_field_as_it_is()
    {
        SettingsPage t;
        t->save_settings();
        // An empty password is stored as an empty string and is not scrambled. The load can
        // therefore tell "none saved" from a saved one.
        QVERIFY(t.read().contains("\"smtp_pass_enc\": \"\","));
        t.w->pass->setText("typed meanwhile");
        t->load_settings();
        QCOMPARE(t.w->pass->text(), QString("typed meanwhile"));
    }

    void an_empty_object_loads_the_defaults()
    {
        SettingsPage t;
        tick_ssl_and_fill(t, "s", "465", "u", "kept", "t");
        t.write("{}");
        t.w->load->click();
        QCOMPARE(status(t), QString("✔  Configurazione caricata (salvata il ?)"));
        // Missing keys take their defaults, such as 587 and STARTTLS, and overwrite what was
        // typed. The password is the exception: nothing is stored, so "kept" stays in its field.
        const Fields expected{"", "587", "STARTTLS", "", "kept", "", true, false, false, false};
        QCOMPARE(fields_of(t), expected);
    }

    void ssl_with_587_loads_unchanged()
    {
        EmailSettings s;
        // The pair is written to the file directly, since choosing SSL in the form would set the
        // port to 465. A load that let the protocol choose the port, as a click does, would lose
        // the 587.
        s.smtp_proto = "SSL";
        s.smtp_port = "587";
        SettingsPage t(write_settings_json(s));
        QCOMPARE(t->settings().protocol, QString("SSL"));
        QCOMPARE(t.w->port->text(), QString("587"));
        QVERIFY(t.w->ssl->isChecked());
    }

    void a_foreign_protocol_is_kept()
    {
        EmailSettings s;
        s.smtp_proto = "TLSv1.3";
        s.smtp_port = "2465";
        SettingsPage t(write_settings_json(s));
        // With neither button checked, the page has to hold the protocol apart from them.
        // Otherwise the save below would have no "TLSv1.3" to write back.
        QVERIFY(!t.w->ssl->isChecked() && !t.w->starttls->isChecked());
        QCOMPARE(t->settings().protocol, QString("TLSv1.3"));
        QCOMPARE(t.w->port->text(), QString("2465"));
        t->save_settings();
        QVERIFY(t.read().contains("\"smtp_proto\": \"TLSv1.3\","));
    }

    void a_password_from_another_machine_is_dropped_quietly()
    {
        EmailSettings s;
        // The key is made from two values that describe a machine and user, plus the salt. Other
        // values give another key, so "secret" can't be recovered with the one used here.
        const QByteArray other_key = scramble_key("elsewhere", "/home/other", app_salt());
        s.smtp_pass_enc = scramble("secret", other_key);
        s.saved_at = "2024-01-01 00:00:00";
        SettingsPage t(write_settings_json(s));
        QCOMPARE(status(t), QString("✔  Configurazione caricata (salvata il 2024-01-01 00:00:00)"));
        // Only the absence of "secret" is checked, because what unscrambling with the wrong key
        // leaves in the field is not fixed.
        QVERIFY(t.w->pass->text() != QString("secret"));
        QVERIFY(t.dialogs->errors.isEmpty());

        // Not Base64 at all: the field is emptied, still without a message.
        s.smtp_pass_enc = "QUI";
        t.write(write_settings_json(s));
        // The old text makes the difference from an empty stored password visible: that one leaves
        // the field alone, while an undecodable one clears it.
        t.w->pass->setText("old");
        t->load_settings();
        QCOMPARE(t.w->pass->text(), QString());
        QVERIFY(status(t).startsWith("✔  "));
    }

    void a_missing_file_changes_only_the_status()
    {
        SettingsPage t;
        fill(t, "s", "1", "u", "p", "t");
        const Fields before = fields_of(t);
        // Overwrites the message from the start, so the one checked below must come from the
        // click.
        t.w->file_status->setText("something");
        t.w->load->click();
        QCOMPARE(status(t), QString("Nessuna configurazione salvata."));
        QCOMPARE(status_color(t), QColor(C_MUTED));
        QCOMPARE(fields_of(t), before);

        t.w->remove->click();
        QCOMPARE(status(t), QString("Nessuna configurazione da eliminare."));
        QCOMPARE(status_color(t), QColor(C_MUTED));
        // With no file there is nothing to confirm, so the user must not be asked.
        QVERIFY(t.dialogs->questions.isEmpty());
        QCOMPARE(fields_of(t), before);
    }

    void delete_answered_no_changes_nothing()
    {
        SettingsPage t;
        t->save_settings();
        const QByteArray file = t.read();
        t.dialogs->answer_yes = false;
        t.w->remove->click();
        QCOMPARE(t.dialogs->questions.size(), 1);
        QCOMPARE(t.dialogs->questions[0].first, QString("Elimina configurazione"));
        QCOMPARE(t.dialogs->questions[0].second,
                 QString("Eliminare la configurazione IMAP salvata?"));
        QCOMPARE(t.read(), file);
        QCOMPARE(status(t), SAVED);
        QCOMPARE(status_color(t), QColor(C_OK));
    }

    void a_confirmed_delete_keeps_the_fields()
    {
        SettingsPage t;
        fill(t, "s", "1", "u", "p", "t");
        t->save_settings();
        const Fields before = fields_of(t);
        t.w->remove->click();
        QCOMPARE(t.dialogs->questions.size(), 1);
        QVERIFY(!QFile::exists(t.path()));
        QCOMPARE(status(t), QString("✔  Configurazione eliminata."));
        QCOMPARE(status_color(t), QColor(C_WARN));
        QCOMPARE(fields_of(t), before);
        t->load_settings();
        QCOMPARE(status(t), QString("Nessuna configurazione salvata."));
    }

    void a_bad_file_changes_no_field_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // These settings differ from the form in the server name, so a load that applied part of
        // the truncated text would be noticed.
        EmailSettings good;
        good.smtp_server = "other.server";
        good.email_enabled = true;
        const QByteArray text = write_settings_json(good);
        // The comma between the two members is missing.
        QTest::newRow("invalid JSON") << QByteArray("{\"smtp_server\": \"a\" \"smtp_port\": 1}");
        QTest::newRow("top-level array") << QByteArray("[{\"smtp_server\": \"a\"}]");
        // The syntax is valid and the server name comes first; only the type of the second value
        // is wrong. The load must therefore check everything before it changes a field.
        QTest::newRow("string email_enabled")
            << QByteArray("{\"smtp_server\": \"a\", \"email_enabled\": \"true\"}");
        QTest::newRow("truncated") << text.left(text.size() / 2);
        // E9 starts a three-byte sequence in UTF-8, but a quote follows instead of a continuation
        // byte.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"smtp_server\": \"caf\xE9\"}");
        QByteArray huge = "{\"smtp_server\": \"a\"";
        // JSON allows blanks between tokens, so these 10,485,760 spaces leave the object valid and
        // only its size can make the load fail.
        huge += QByteArray(10 * 1024 * 1024, ' ');
        huge += "}";
        QTest::newRow("10 MB") << huge;
    }
    void a_bad_file_changes_no_field()
    {
        QFETCH(QByteArray, bytes);
        SettingsPage t;
        tick_ssl_and_fill(t, "mine", "465", "me@x", "pw", "you@y");
        const Fields before = fields_of(t);
        t.write(bytes);
        QElapsedTimer timer;
        timer.start();
        t.w->load->click();
        QVERIFY2(status(t).startsWith("✖  Errore caricamento: "), qPrintable(status(t)));
        // The text must be longer than the prefix, so that some reason follows it.
        QVERIFY(status(t).size() > QString("✖  Errore caricamento: ").size());
        QCOMPARE(status_color(t), QColor(C_ERR));
        QCOMPARE(fields_of(t), before);
        QVERIFY(t.dialogs->errors.isEmpty());
        QVERIFY(timer.elapsed() < 5000);
    }

    void a_bad_file_at_start_keeps_the_defaults()
    {
        SettingsPage t(QByteArray("[]"));
        QVERIFY(status(t).startsWith("✖  Errore caricamento: "));
        QCOMPARE(t.w->port->text(), QString("587"));
        QVERIFY(!t->email_enabled() && !t.w->server->isEnabled());
    }

#ifdef Q_OS_UNIX
    void the_file_is_for_its_owner_only()
    {
        SettingsPage t;
        t->save_settings();
        QCOMPARE(mode_of(t.path()), 0600);

        t.write("old");
        // The mode is set explicitly because that of a newly written file depends on the umask.
        // The save must then end at 0600 and not carry over the 0644 of the file it replaces.
        QVERIFY(::chmod(QFile::encodeName(t.path()).constData(), 0644) == 0);
        QCOMPARE(mode_of(t.path()), 0644);
        t->save_settings();
        QCOMPARE(status(t), SAVED);
        QCOMPARE(mode_of(t.path()), 0600);
        QVERIFY(t.read().startsWith('{'));
    }

    void a_failed_save_keeps_the_old_file()
    {
        SettingsPage t;
        t.write("old content");
        fill(t, "s", "1", "u", "p", "t");

        // A write that runs out of room (a file size limit stands in for a
        // full disk, and holds for root too).
        struct sigaction ignore {
        }, previous{};
        // SIGXFSZ ends the process by default. When it is ignored, the write past the limit fails
        // with an error that the save can report.
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise the
        // soft one again afterwards.
        rlimit tiny = before;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
        t->save_settings();
        // Limit and signal handler apply to the whole process, and a failing QVERIFY returns at
        // once. Both are therefore put back before the first check.
        setrlimit(RLIMIT_FSIZE, &before);
        sigaction(SIGXFSZ, &previous, nullptr);

        QVERIFY2(status(t).startsWith("✖  Errore salvataggio: "), qPrintable(status(t)));
        QCOMPARE(status_color(t), QColor(C_ERR));
        QCOMPARE(t.read(), QByteArray("old content"));
        // The old file must be the only one listed, so a failed save may not leave a partly
        // written file beside it.
        QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files), QStringList{"orvalis_config.json"});

        // A directory the user may not write to (root may write anywhere).
        if (::geteuid() != 0) {
            QFile::setPermissions(t.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            t->save_settings();
            // Write permission returns before the checks, since a failing one would leave the
            // function with the folder still locked.
            QFile::setPermissions(t.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner);
            QVERIFY(status(t).startsWith("✖  Errore salvataggio: "));
            QCOMPARE(t.read(), QByteArray("old content"));
        }
    }
#endif

    // A settings file the user may not read: the load fails and changes no
    // field; the file stays as it was.
    void an_unreadable_file_changes_no_field()
    {
        ORVALIS_SKIP_AS_ROOT();
        SettingsPage t;
        tick_ssl_and_fill(t, "mine", "465", "me@x", "pw", "you@y");
        const Fields before = fields_of(t);
        EmailSettings other;
        other.smtp_server = "other.server";
        const QByteArray bytes = write_settings_json(other);
        t.write(bytes);
        // Mode 0200 lets the owner write but not read. It is set after the file is written and
        // undone before the bytes are read back below.
        TemporaryMode write_only(t.path(), 0200);
        QVERIFY(write_only.ok());
        t.w->load->click();
        QVERIFY2(status(t).startsWith("✖  Errore caricamento: "), qPrintable(status(t)));
        // The reason must have at least four characters, so a bare error number such as 13 would
        // not pass.
        QVERIFY(status(t).size() > QString("✖  Errore caricamento: ").size() + 3);
        QCOMPARE(status_color(t), QColor(C_ERR));
        QCOMPARE(fields_of(t), before);
        QVERIFY(t.dialogs->errors.isEmpty());
        write_only.restore();
        QCOMPARE(t.read(), bytes);
    }

    // A settings folder the user may not write to: save and delete fail,
    // the old file and the fields stay.
    void a_folder_without_write_permission_keeps_the_old_file()
    {
        ORVALIS_SKIP_AS_ROOT();
        SettingsPage t;
        t.write("old content");
        fill(t, "s", "1", "u", "p", "t");
        const Fields before = fields_of(t);
        // Mode 0555 still allows listing the folder and opening its files, but creating, renaming
        // or deleting an entry needs write permission on the folder.
        TemporaryMode read_only(t.dir.path(), 0555);
        QVERIFY(read_only.ok());
        t.w->save->click();
        QVERIFY2(status(t).startsWith("✖  Errore salvataggio: "), qPrintable(status(t)));
        QVERIFY(status(t).size() > QString("✖  Errore salvataggio: ").size() + 3);
        QCOMPARE(status_color(t), QColor(C_ERR));
        t.dialogs->answer_yes = true;
        t.w->remove->click();
        QCOMPARE(t.dialogs->questions.size(), 1);
        QVERIFY2(status(t).startsWith("✖  Errore: "), qPrintable(status(t)));
        QVERIFY(status(t).size() > QString("✖  Errore: ").size() + 3);
        QCOMPARE(status_color(t), QColor(C_ERR));
        read_only.restore();
        QCOMPARE(t.read(), QByteArray("old content"));
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would also be found.
        QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"orvalis_config.json"});
        QCOMPARE(fields_of(t), before);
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
        SettingsPage t(std::nullopt, relative_path);
        // The folder is made after the page, because its parent is only known from the fixture.
        // While the page starts, neither of the two paths exists.
        QDir(t.dir.path()).mkdir("a_directory");
        t->save_settings();
        QVERIFY2(status(t).startsWith("✖  Errore salvataggio: "), qPrintable(status(t)));
        QVERIFY(status(t).size() > QString("✖  Errore salvataggio: ").size());
        QVERIFY(QFileInfo(t.dir.filePath("a_directory")).isDir());

        // The two rows part here. A path in a missing folder counts as no saved settings, which is
        // a muted notice; a directory does exist, so loading and deleting it are errors.
        const bool missing = relative_path.startsWith("missing");
        t->load_settings();
        QVERIFY(status(t).startsWith(missing ? "Nessuna configurazione salvata."
                                             : "✖  Errore caricamento: "));
        t->delete_settings();
        QVERIFY2(
            status(t).startsWith(missing ? "Nessuna configurazione da eliminare." : "✖  Errore: "),
            qPrintable(status(t)));
        QCOMPARE(status_color(t), QColor(missing ? C_MUTED : C_ERR));
        QVERIFY(QFileInfo(t.dir.filePath("a_directory")).isDir());
    }

    void the_path_is_fixed_at_start()
    {
        SettingsPage t;
        QCOMPARE(t->config_file(), t.path());
        t->save_settings();
        QVERIFY(QFileInfo::exists(t.path()));

        // Without a path given, the program's: beside the program, or in
        // the user's configuration folder, which a save then makes.
        const ConfigChoice program = program_config_file();
        QCOMPARE(QFileInfo(program.file).fileName(), CONFIG_FILE_NAME);
        const QString user_dir = QStandardPaths::writableLocation(
            user_config_location(system_name()));
        // Either place is accepted, depending on what the choice itself reports, because the
        // result differs with where the test program runs.
        QCOMPARE(QFileInfo(program.file).absolutePath(),
                 program.in_user_dir ? QDir(user_dir).absolutePath()
                                     : QCoreApplication::applicationDirPath());
    }
};

// Creates the QApplication that the widgets and applicationDirPath() need. The moc file is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestConfigFile)
#include "test_config_file.moc"
