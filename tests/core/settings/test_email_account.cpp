// SPDX-License-Identifier: GPL-3.0-or-later

// The e-mail account: the mapping between the form and the settings file
// for both logins, the file's load, save and delete (bad files refused with
// a message and nothing lost, folders the user may not write to), and the
// sign-in the provider renews or refuses, across a restart.
#include <QtTest>

#include <QSignalSpy>

#include <variant>

#include "core/common/text_format.h"
#include "core/settings/email_account.h"
#include "core/settings/scramble.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>

#include "permissions.h"
#endif

using namespace orvalis;

Q_DECLARE_METATYPE(orvalis::EmailForm)
Q_DECLARE_METATYPE(orvalis::SignIn)

namespace {

const QDateTime NOW(QDate(2025, 3, 5), QTime(14, 7, 9));
const QString STAMP = QStringLiteral("2025-03-05 14:07:09");

// A key that does not depend on the machine, for files compared byte for
// byte.
QByteArray fixed_key()
{
    return scramble_key(QStringLiteral("desk-07"), QStringLiteral("/home/anna"),
                        QStringLiteral("salt"));
}

EmailForm password_form()
{
    EmailForm f;
    f.enabled = true;
    f.server = QStringLiteral("smtp.example.org");
    f.port = QStringLiteral("465");
    f.protocol = PROTO_SSL;
    f.sender = QStringLiteral("anna@example.org");
    f.password = QStringLiteral("  pässwörd 1 ");
    f.recipient = QStringLiteral("noc@example.org");
    return f;
}

EmailForm oauth_form()
{
    EmailForm f = password_form();
    f.server = QStringLiteral("smtp.office365.com");
    f.port = DEFAULT_SMTP_PORT;
    f.protocol = PROTO_STARTTLS;
    f.oauth = true;
    f.login.provider = OAUTH_OTHER;
    f.login.client_id = QStringLiteral("app-1");
    f.login.client_secret = QStringLiteral(" s3cret ");
    f.login.tenant = QStringLiteral("contoso.onmicrosoft.com");
    f.login.auth_url = QStringLiteral("https://login.example/authorize");
    f.login.token_url = QStringLiteral("https://login.example/token");
    f.login.scope = QStringLiteral("smtp offline_access");
    return f;
}

const SignIn ANNA{QStringLiteral("rt-anna-1"), QStringLiteral("anna@example.org")};

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray golden(const QString &name)
{
    QFile f(QStringLiteral(ORVALIS_ACCOUNT_GOLDEN_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return to_native_line_ends(QString::fromLatin1(f.readAll())).toLatin1();
}

// An account on `name` in a folder of its own, with a fixed clock.
struct Account {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<EmailAccount> account;

    explicit Account(const QString &name = CONFIG_FILE_NAME, bool in_user_dir = false)
        : path(dir.filePath(name))
    {
        start(in_user_dir);
    }
    // Another start of the program on the same file.
    void start(bool in_user_dir = false)
    {
        EmailAccountSeams seams;
        seams.config = ConfigChoice{path, in_user_dir};
        seams.now = [] { return NOW; };
        account = std::make_unique<EmailAccount>(seams);
    }
    std::optional<EmailForm> load(AccountNote *note = nullptr)
    {
        AccountNote n;
        auto form = account->load(n);
        if (note)
            *note = n;
        return form;
    }
    EmailAccount *operator->() const { return account.get(); }
};

} // namespace

class TestEmailAccount : public QObject {
    Q_OBJECT
private slots:
    // The file's members for each login, and the form and sign-in they
    // give back.
    void the_form_and_the_file_map_both_ways_data()
    {
        QTest::addColumn<EmailForm>("form");
        QTest::addColumn<SignIn>("sign_in");
        QTest::addColumn<EmailForm>("loaded");
        QTest::addColumn<SignIn>("loaded_sign_in");

        QTest::newRow("password") << password_form() << SignIn{} << password_form() << SignIn{};
        // The OAuth fields are not kept with the password login: they load
        // as their defaults.
        EmailForm password_with_oauth_fields = oauth_form();
        password_with_oauth_fields.oauth = false;
        EmailForm loaded_password = password_with_oauth_fields;
        loaded_password.login = OAuthLogin{};
        QTest::newRow("password, the OAuth fields and a sign-in left aside")
            << password_with_oauth_fields << ANNA << loaded_password << SignIn{};
        EmailForm no_password = password_form();
        no_password.password = QString();
        EmailForm loaded_no_password = no_password;
        loaded_no_password.password.reset(); // the field keeps what it shows
        QTest::newRow("password, none typed")
            << no_password << SignIn{} << loaded_no_password << SignIn{};

        // No password is kept with OAuth.
        EmailForm loaded_oauth = oauth_form();
        loaded_oauth.password.reset();
        QTest::newRow("OAuth, signed in") << oauth_form() << ANNA << loaded_oauth << ANNA;
        QTest::newRow("OAuth, not signed in")
            << oauth_form() << SignIn{} << loaded_oauth << SignIn{};
        // An account name without a token is not a sign-in.
        QTest::newRow("OAuth, a name without a token")
            << oauth_form() << SignIn{{}, QStringLiteral("anna@example.org")} << loaded_oauth
            << SignIn{};
    }
    void the_form_and_the_file_map_both_ways()
    {
        QFETCH(EmailForm, form);
        QFETCH(SignIn, sign_in);
        QFETCH(EmailForm, loaded);
        QFETCH(SignIn, loaded_sign_in);
        const EmailSettings file = settings_file_of(form, sign_in, STAMP, fixed_key());
        QCOMPARE(file.saved_at, STAMP);
        QCOMPARE(file.smtp_login, form.oauth ? SMTP_LOGIN_OAUTH2 : SMTP_LOGIN_PASSWORD);
        // The secrets are never in the clear.
        const QByteArray bytes = write_settings_json(file);
        for (const QString &secret :
             {form.password.value_or(QString()), form.login.client_secret, sign_in.refresh_token}) {
            if (!secret.trimmed().isEmpty())
                QVERIFY2(!bytes.contains(secret.trimmed().toUtf8()), qPrintable(secret));
        }
        // What a load of those bytes gives.
        const auto read_back = read_settings_json(bytes);
        QVERIFY(std::holds_alternative<EmailSettings>(read_back));
        const LoadedAccount a = account_of(std::get<EmailSettings>(read_back), fixed_key());
        QCOMPARE(a.form, loaded);
        QCOMPARE(a.sign_in, loaded_sign_in);
    }

    // Both logins' files, byte for byte.
    void the_files_are_written_byte_for_byte_data()
    {
        QTest::addColumn<EmailForm>("form");
        QTest::addColumn<SignIn>("sign_in");
        QTest::addColumn<QString>("golden");
        QTest::newRow("password") << password_form() << ANNA
                                  << QStringLiteral("orvalis_config_password.json");
        QTest::newRow("OAuth") << oauth_form() << ANNA
                               << QStringLiteral("orvalis_config_oauth.json");
    }
    void the_files_are_written_byte_for_byte()
    {
        QFETCH(EmailForm, form);
        QFETCH(SignIn, sign_in);
        QFETCH(QString, golden);
        const QByteArray expected = ::golden(golden);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(write_settings_json(settings_file_of(form, sign_in, STAMP, fixed_key())),
                 expected);
    }

    // Secrets that do not unscramble here (written on another machine or
    // account, or by hand) read as none: a password to type again, a new
    // sign-in.
    void secrets_that_do_not_unscramble_read_as_none()
    {
        EmailSettings file = settings_file_of(oauth_form(), ANNA, STAMP, fixed_key());
        file.smtp_pass_enc = file.oauth_client_secret_enc = file.oauth_refresh_enc = QStringLiteral(
            "bm90IG91cnM");
        const LoadedAccount here = account_of(file, fixed_key());
        QCOMPARE(here.sign_in, SignIn{});
        QCOMPARE(here.form.login.client_secret, QString());
        QCOMPARE(here.form.password, std::optional(QString()));
        QCOMPARE(here.form.login.client_id, oauth_form().login.client_id);
    }

    void save_then_load_at_the_next_start()
    {
        Account t;
        t->signed_in_as(ANNA);
        const AccountNote saved = t->save(oauth_form());
        QCOMPARE(saved,
                 (AccountNote{QStringLiteral("✔  Configurazione salvata il %1  (accesso OAuth "
                                             "cifrato)")
                                  .arg(STAMP),
                              Tone::ok}));
        QCOMPARE(t->save(password_form()).text,
                 QStringLiteral("✔  Configurazione salvata il %1  (password cifrata)").arg(STAMP));
        t->save(oauth_form());

        t.start();
        QVERIFY(!t->signed_in());
        AccountNote note;
        const std::optional<EmailForm> form = t.load(&note);
        QVERIFY(form);
        EmailForm expected = oauth_form();
        expected.password.reset();
        QCOMPARE(*form, expected);
        QCOMPARE(t->sign_in(), ANNA);
        QCOMPARE(note, (AccountNote{
                           QStringLiteral("✔  Configurazione caricata (salvata il %1)").arg(STAMP),
                           Tone::ok}));
        // What an e-mail goes with.
        const SmtpSettings s = t->smtp_settings(*form);
        QVERIFY(s.oauth);
        QCOMPARE(s.oauth->refresh_token, ANNA.refresh_token);
        QCOMPARE(s.password, QString());
        QCOMPARE(s.timeout_ms, DEFAULT_SMTP_TIMEOUT_MS);
    }

    // A file that does not load changes nothing: not the sign-in, not the
    // file; the note says why.
    void a_bad_file_loses_nothing_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<QString>("note");
        QTest::addColumn<Tone>("tone");
        QTest::newRow("no file") << QByteArray() << "Nessuna configurazione salvata."
                                 << Tone::muted;
        QTest::newRow("not JSON") << QByteArray("{\"smtp_server\": ")
                                  << "✖  Errore caricamento: " << Tone::failed;
        QTest::newRow("not an object") << QByteArray("[1, 2]")
                                       << "✖  Errore caricamento: il file non contiene un oggetto "
                                          "JSON"
                                       << Tone::failed;
        QTest::newRow("a wrong type") << QByteArray("{\"email_enabled\": \"yes\"}")
                                      << "✖  Errore caricamento: il valore di \"email_enabled\" "
                                         "non è true o false"
                                      << Tone::failed;
        QTest::newRow("an unknown login")
            << QByteArray("{\"smtp_login\": \"kerberos\"}")
            << "✖  Errore caricamento: il valore di \"smtp_login\" non è \"password\" o \"oauth2\""
            << Tone::failed;
        QTest::newRow("not UTF-8")
            << QByteArray("{\"smtp_user\": \"\xff\"}")
            << "✖  Errore caricamento: il file non è testo UTF-8 valido" << Tone::failed;
        QTest::newRow("too large") << QByteArray(SETTINGS_FILE_MAX_BYTES + 1, ' ')
                                   << "✖  Errore caricamento: il file supera il limite di 1048576 "
                                      "byte"
                                   << Tone::failed;
    }
    void a_bad_file_loses_nothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, note);
        QFETCH(Tone, tone);
        Account t;
        t->signed_in_as(ANNA);
        if (!bytes.isEmpty())
            QVERIFY(write(t.path, bytes));
        AccountNote said;
        QVERIFY(!t.load(&said));
        QVERIFY2(said.text.startsWith(note), qPrintable(said.text));
        QVERIFY(said.text.size() > QStringLiteral("✖  Errore caricamento: ").size());
        QCOMPARE(said.tone, tone);
        QCOMPARE(t->sign_in(), ANNA);
        QCOMPARE(read(t.path), bytes);
        QCOMPARE(QFile::exists(t.path), !bytes.isEmpty());
    }

    void delete_forgets_the_sign_in()
    {
        Account t;
        QCOMPARE(
            t->remove_file(),
            (AccountNote{QStringLiteral("Nessuna configurazione da eliminare."), Tone::muted}));
        t->signed_in_as(ANNA);
        t->save(oauth_form());
        QVERIFY(t->has_file());
        QCOMPARE(t->remove_file(),
                 (AccountNote{QStringLiteral("✔  Configurazione eliminata."), Tone::waiting}));
        QVERIFY(!QFile::exists(t.path));
        QVERIFY(!t->signed_in());
    }

    // Where nothing can be written or removed: the note says why, and the
    // old file stays.
    void an_impossible_place_keeps_what_was_there_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "missing/orvalis_config.json";
        QTest::newRow("the path is a folder") << "a_folder";
    }
    void an_impossible_place_keeps_what_was_there()
    {
        QFETCH(QString, name);
        Account t(name);
        QVERIFY(QDir(t.dir.path()).mkdir(QStringLiteral("a_folder")));
        const AccountNote saved = t->save(password_form());
        QVERIFY2(saved.text.startsWith(QStringLiteral("✖  Errore salvataggio: ")),
                 qPrintable(saved.text));
        QCOMPARE(saved.tone, Tone::failed);
        QVERIFY(QFileInfo(t.dir.filePath(QStringLiteral("a_folder"))).isDir());
        QCOMPARE(QDir(t.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("a_folder")});
    }

#ifdef Q_OS_UNIX
    // The user's configuration folder is made on the first save, private,
    // and the file is the owner's only.
    void the_first_save_makes_a_private_folder()
    {
        Account t(QStringLiteral("cfg/orvalis/orvalis_config.json"), true);
        QCOMPARE(t->save(password_form()).tone, Tone::ok);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(t.path).path()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(::stat(QFile::encodeName(t.path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // A folder the user may not write to: neither a save, nor a delete, nor
    // a renewed or refused sign-in changes the file, and each says so.
    void a_read_only_folder_keeps_the_old_file()
    {
        ORVALIS_SKIP_AS_ROOT();
        Account t;
        t->signed_in_as(ANNA);
        QCOMPARE(t->save(oauth_form()).tone, Tone::ok);
        const QByteArray before = read(t.path);
        QSignalSpy not_written(t.account.get(), &EmailAccount::file_not_written);
        TemporaryMode read_only(t.dir.path(), 0555);
        QVERIFY(read_only.ok());

        const AccountNote saved = t->save(password_form());
        QVERIFY2(saved.text.startsWith(QStringLiteral("✖  Errore salvataggio: ")),
                 qPrintable(saved.text));
        QVERIFY(saved.text.size() > QStringLiteral("✖  Errore salvataggio: ").size() + 3);
        const AccountNote removed = t->remove_file();
        QVERIFY2(removed.text.startsWith(QStringLiteral("✖  Errore: ")), qPrintable(removed.text));
        QCOMPARE(removed.tone, Tone::failed);
        QCOMPARE(t->sign_in(), ANNA); // the file is still there, and so is its sign-in

        t->renew_refresh_token(QStringLiteral("rt-anna-2"));
        QCOMPARE(not_written.size(), 1);
        QVERIFY(not_written.at(0).at(0).value<AccountNote>().text.startsWith(
            QStringLiteral("✖  Errore salvataggio del nuovo accesso OAuth: ")));
        t->signed_in_as(ANNA); // the one the file holds
        t->refuse_sign_in();
        QCOMPARE(not_written.size(), 2);
        QVERIFY(not_written.at(1).at(0).value<AccountNote>().text.startsWith(
            QStringLiteral("✖  Errore salvataggio dell'accesso OAuth: ")));
        QVERIFY(!t->signed_in());

        read_only.restore();
        QCOMPARE(read(t.path), before);
        QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{CONFIG_FILE_NAME});
    }

    // A file the user may not read: the load fails with the system's
    // reason and changes nothing.
    void an_unreadable_file_loads_nothing()
    {
        ORVALIS_SKIP_AS_ROOT();
        Account t;
        t->signed_in_as(ANNA);
        QCOMPARE(t->save(oauth_form()).tone, Tone::ok);
        t->signed_in_as({QStringLiteral("rt-newer"), {}});
        TemporaryMode write_only(t.path, 0200);
        QVERIFY(write_only.ok());
        AccountNote note;
        QVERIFY(!t.load(&note));
        QVERIFY2(note.text.startsWith(QStringLiteral("✖  Errore caricamento: ")),
                 qPrintable(note.text));
        QVERIFY(note.text.size() > QStringLiteral("✖  Errore caricamento: ").size() + 3);
        QCOMPARE(t->sign_in().refresh_token, QStringLiteral("rt-newer"));
    }
#endif

    // The provider's word on the sign-in reaches the file without a save,
    // when the file holds that sign-in; the next start reads it so.
    void the_sign_in_follows_the_provider_across_a_restart_data()
    {
        QTest::addColumn<bool>("refused"); // else renewed
        QTest::addColumn<bool>("file_holds_it");
        for (const bool refused : {false, true}) {
            for (const bool holds : {true, false})
                QTest::addRow("%s, %s", refused ? "refused" : "renewed",
                              holds ? "the file holds it" : "the file holds another")
                    << refused << holds;
        }
    }
    void the_sign_in_follows_the_provider_across_a_restart()
    {
        QFETCH(bool, refused);
        QFETCH(bool, file_holds_it);
        const SignIn after = refused ? SignIn{} : SignIn{QStringLiteral("rt-anna-2"), ANNA.account};
        Account t;
        t->signed_in_as(file_holds_it ? ANNA : SignIn{QStringLiteral("rt-other"), {}});
        QCOMPARE(t->save(oauth_form()).tone, Tone::ok);
        t->signed_in_as(ANNA);
        const QByteArray before = read(t.path);
        QSignalSpy refusals(t.account.get(), &EmailAccount::sign_in_refused);
        QSignalSpy not_written(t.account.get(), &EmailAccount::file_not_written);
        if (refused)
            t->refuse_sign_in();
        else
            t->renew_refresh_token(QStringLiteral("rt-anna-2"));
        QCOMPARE(refusals.size(), refused ? 1 : 0);
        QCOMPARE(not_written.size(), 0);
        QCOMPARE(t->sign_in(), after);
        if (!file_holds_it) {
            QCOMPARE(read(t.path), before);
            return;
        }
        QVERIFY(!read(t.path).contains("rt-anna"));
        // Every other member as it was.
        EmailSettings expected = std::get<EmailSettings>(read_settings_json(before));
        expected.oauth_refresh_enc = refused ? QString() : scramble(QStringLiteral("rt-anna-2"));
        if (refused)
            expected.oauth_account.clear();
        QCOMPARE(read(t.path), write_settings_json(expected));

        t.start();
        QVERIFY(t.load());
        QCOMPARE(t->sign_in(), after);
    }

    // The connection test runs on a thread of its own and reports back on
    // this one, through the account's own channel when it is given none.
    void the_connection_test_reports_back()
    {
        Account t;
        QSignalSpy tested(t.account.get(), &EmailAccount::connection_tested);
        EmailForm f = password_form();
        f.port = QStringLiteral("abc");
        t->test_connection(f);
        QVERIFY(tested.wait(20000));
        QCOMPARE(tested.at(0).at(0).value<AccountNote>(),
                 (AccountNote{QStringLiteral("✖  porta non valida: \"abc\""), Tone::failed}));
    }

    // The same token again, or none, changes nothing.
    void a_token_that_is_no_news_changes_nothing()
    {
        Account t;
        t->signed_in_as(ANNA);
        t->save(oauth_form());
        const QByteArray before = read(t.path);
        t->renew_refresh_token(QString());
        t->renew_refresh_token(ANNA.refresh_token);
        QCOMPARE(t->sign_in(), ANNA);
        QCOMPARE(read(t.path), before);
    }
};

QTEST_MAIN(TestEmailAccount)
#include "test_email_account.moc"
