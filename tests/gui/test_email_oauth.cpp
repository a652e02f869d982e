// SPDX-License-Identifier: GPL-3.0-or-later

// The e-mail page's OAuth login on its own: which rows each choice shows
// and in what order, the provider's server, the checks before a run and
// before a connection test, the sign-in against a local authorization
// server (also when no browser opens), and the sign-in kept in the settings
// file (scrambled, renewed, forgotten when refused).
#include <QtTest>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>

#include "core/report/oauth_refresh.h"
#include "core/report/oauth_sign_in.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"
#include "gui/palette.h"
#include "loopback_browser.h"
#include "settings_fixture.h"
#include "smtp_test_env.h"

using namespace orvalis;
using namespace orvalis::testing;

namespace {

// Reads the palette's WindowText role, the colour the label draws its text with, so a test can
// compare it with the page's colour constants such as C_OK or C_ERR.
QColor text_color(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

// A settings file with an OAuth login to Microsoft 365, signed in with
// `refresh` (none: not signed in).
EmailSettings signed_in_file(const QString &refresh = QStringLiteral("rt-saved"))
{
    // The provider is left at its default. The fixed saved_at gives the same bytes for the same
    // settings, which the_file_follows_the_provider needs when it compares whole files.
    EmailSettings s;
    s.smtp_server = QStringLiteral("smtp.office365.com");
    s.smtp_user = QStringLiteral("anna@contoso.example");
    s.smtp_to = QStringLiteral("noc@contoso.example");
    s.email_enabled = true;
    s.saved_at = QStringLiteral("2025-03-01 08:00:00");
    s.smtp_login = SMTP_LOGIN_OAUTH2;
    s.oauth_client_id = QStringLiteral("app-1");
    s.oauth_tenant = QStringLiteral("contoso.example");
    // An empty `refresh` is stored as an empty field and not passed through scramble, so the file
    // holds no sign-in at all. The account name below is set in both cases.
    s.oauth_refresh_enc = refresh.isEmpty() ? QString() : scramble(refresh);
    s.oauth_account = QStringLiteral("anna@contoso.example");
    return s;
}

// Parses the file as it is on disk now. If parsing gives the variant's other alternative, the
// caller gets default settings, because std::get would throw there.
EmailSettings read_back(const SettingsPage &t)
{
    const auto r = read_settings_json(t.read());
    return std::holds_alternative<EmailSettings>(r) ? std::get<EmailSettings>(r) : EmailSettings{};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named X_data supplies the rows for X. The
// tests share only pki_; each builds its own SettingsPage, and its own ServerProcess where it
// needs one, so no sign-in carries over from one test to the next.
class TestEmailOAuth : public QObject {
    Q_OBJECT

    TestPki pki_;

    // Builds what the page uses in place of the system browser. The test CA goes both to the
    // simulated browser and into trusted_cas, since both ends talk HTTPS to a server whose
    // certificate comes from pki_. `visit` is shared, so the caller can still read what the
    // browser did after passing it on. With `follow` false the address is recorded but the sign-in
    // stays pending.
    BrowserSignInSeams browser(std::shared_ptr<BrowserVisit> visit, bool follow = true) const
    {
        BrowserSignInSeams seams;
        seams.open_browser = loopback_browser(std::move(visit), pki_.ca(), follow);
        seams.trusted_cas = pki_.ca();
        seams.timeout_ms = 20000;
        return seams;
    }

    // Puts the arguments common to all these tests after the caller's own. The certificate
    // arguments come from pki_, so initTestCase must have made it first.
    bool start(ServerProcess &srv, const QStringList &options)
    {
        return srv.start(QStringLiteral("token_server.py"),
                         options + QStringList{"--lifetime", "60"} + pki_.cert_args("srv"));
    }

    // The page's OAuth fields for the local server, "Altro" chosen.
    static void fill_other(const EmailWidgets &w, quint16 port)
    {
        // A click toggles the box, so it is made only when the box is off. On a page loaded from
        // signed_in_file, where e-mail is already enabled, an unconditional click would turn it
        // off.
        if (!w.enabled->isChecked())
            w.enabled->click();
        w.login_oauth->click();
        w.provider->setCurrentIndex(2);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand to make the page react as it would to a real choice.
        Q_EMIT w.provider->activated(2);
        const QString base = QStringLiteral("https://127.0.0.1:%1/").arg(port);
        w.client_id->setText(QStringLiteral("client-1"));
        w.secret->setText(QStringLiteral("s3cret-of-the-app"));
        w.auth_url->setText(base + QStringLiteral("authorize"));
        w.token_url->setText(base + QStringLiteral("token"));
        w.scope->setText(QStringLiteral("smtp offline_access"));
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip every test of the class, so none of them runs without
        // certificates.
        QString err;
        QVERIFY2(pki_.make(&err), qPrintable(err));
    }

    void each_login_shows_its_rows_data()
    {
        QTest::addColumn<bool>("oauth");
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("shown"); // p: password, t: tenant, s: secret, u: URLs, o: box
        QTest::newRow("password (the default)") << false << 0 << "p";
        // Each letter stands for a group of rows that must be visible, and a missing letter means
        // the group must be hidden: "ot" expects the OAuth box and the tenant, and no password,
        // secret or URLs.
        QTest::newRow("OAuth, Microsoft 365") << true << 0 << "ot";
        QTest::newRow("OAuth, Google") << true << 1 << "os";
        QTest::newRow("OAuth, Altro") << true << 2 << "osu";
    }
    void each_login_shows_its_rows()
    {
        QFETCH(bool, oauth);
        QFETCH(int, provider);
        QFETCH(QString, shown);
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        w.enabled->click();
        if (oauth)
            w.login_oauth->click();
        w.provider->setCurrentIndex(provider);
        // Sent for the password row as well, where a provider choice must not bring up any OAuth
        // field.
        Q_EMIT w.provider->activated(provider);
        QWidget *page = t.page.get();
        // The page is never shown in this test, so isVisible would be false for every widget.
        // isVisibleTo asks whether the widget would appear if the page were shown, which leaves
        // only the hiding done inside the page.
        const auto seen = [page](QWidget *x) { return x->isVisibleTo(page); };
        QCOMPARE(seen(w.pass), shown.contains('p'));
        QCOMPARE(seen(w.client_id), shown.contains('o'));
        QCOMPARE(seen(w.sign_in), shown.contains('o'));
        QCOMPARE(seen(w.sign_in_status), shown.contains('o'));
        QCOMPARE(seen(w.tenant), shown.contains('t'));
        QCOMPARE(seen(w.secret), shown.contains('s'));
        for (QWidget *x : {w.auth_url, w.token_url, w.scope})
            QCOMPARE(seen(x), shown.contains('u'));
        // The rest of the form is there whatever the login.
        for (QWidget *x : QList<QWidget *>{w.server, w.port, w.user, w.to, w.test})
            QVERIFY(seen(x));
        QCOMPARE(t->oauth_chosen(), oauth);
        // The optional in the settings follows the chosen login alone: it has a value here
        // although nobody has signed in.
        QCOMPARE(t->settings().oauth.has_value(), oauth);
    }

    // Choosing the login "OAuth 2.0", and then a provider, fills in the
    // provider's server, port and protocol, unless the user typed a server
    // of their own. The form starts with Microsoft 365 chosen.
    void choosing_a_login_and_provider_sets_its_server_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the form's default server
        QTest::addColumn<int>("provider"); // -1: only the login clicked
        QTest::addColumn<QString>("server"); // with port 587 and STARTTLS, else 465 SSL
        QTest::addColumn<bool>("filled");
        QTest::newRow("OAuth, Microsoft 365 as preselected")
            << "" << -1 << "smtp.office365.com" << true;
        QTest::newRow("then Microsoft 365 chosen") << "" << 0 << "smtp.office365.com" << true;
        QTest::newRow("then Google") << "" << 1 << "smtp.gmail.com" << true;
        QTest::newRow("then Altro: the server stays as filled")
            << "" << 2 << "smtp.office365.com" << true;
        QTest::newRow("a server typed stays, login")
            << "mail.example.org" << -1 << "mail.example.org" << false;
        QTest::newRow("a server typed stays, Google")
            << "mail.example.org" << 1 << "mail.example.org" << false;
        // A server counts as the user's own only if it is not one of a provider's. Here
        // smtp.gmail.com is typed, yet with Microsoft 365 chosen it is replaced by
        // smtp.office365.com, and port and protocol are filled in too.
        QTest::newRow("a provider's server typed is the provider's")
            << "smtp.gmail.com" << 0 << "smtp.office365.com" << true;
    }
    void choosing_a_login_and_provider_sets_its_server()
    {
        QFETCH(QString, typed);
        QFETCH(int, provider);
        QFETCH(QString, server);
        QFETCH(bool, filled);
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        w.enabled->click();
        if (!typed.isEmpty())
            w.server->setText(typed);
        // Starting from SSL and port 465 makes both outcomes visible: a fill changes them to
        // STARTTLS and 587, while a server typed by the user leaves them as they are.
        w.ssl->click();
        QCOMPARE(w.port->text(), QStringLiteral("465"));
        w.login_oauth->click();
        // With -1 the provider list is not touched, so what is checked below is the effect of the
        // login click alone.
        if (provider >= 0) {
            w.provider->setCurrentIndex(provider);
            Q_EMIT w.provider->activated(provider);
        }
        QCOMPARE(w.server->text(), server);
        QCOMPARE(w.port->text(), filled ? QStringLiteral("587") : QStringLiteral("465"));
        QCOMPARE(t->settings().protocol, filled ? PROTO_STARTTLS : PROTO_SSL);
        QCOMPARE(w.starttls->isChecked(), filled);
        // Back to the password and to OAuth again: nothing more changes.
        w.port->setText(QStringLiteral("2525"));
        w.login_oauth->click(); // already chosen
        QCOMPARE(w.port->text(), QStringLiteral("2525"));
        // Going back to the password does not undo the fill either: the server set for the
        // provider and the port typed afterwards both stay.
        w.login_password->click();
        QCOMPARE(w.server->text(), server);
        QCOMPARE(w.port->text(), QStringLiteral("2525"));
    }

    // With "Altro" the three rows come as the form reads them: the
    // authorization URL, the token URL, the scope, top to bottom.
    void the_rows_of_altro_in_order()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        w.enabled->click();
        w.login_oauth->click();
        w.provider->setCurrentIndex(2);
        Q_EMIT w.provider->activated(2);
        t.page->resize(900, 1200);
        t.page->show();
        // Positions are reliable only once the layout has run on a shown window, so the test waits
        // for the window before it measures anything.
        QVERIFY(QTest::qWaitForWindowExposed(t.page.get()));
        // The y position is taken in the page's coordinates, so that fields lying in different
        // containers can be compared with each other.
        const auto top = [&t](QWidget *x) { return x->mapTo(t.page.get(), QPoint(0, 0)).y(); };
        QVERIFY2(top(w.client_id) < top(w.secret), "client ID above the secret");
        QVERIFY2(top(w.secret) < top(w.auth_url), "secret above the authorization URL");
        QVERIFY2(top(w.auth_url) < top(w.token_url), "authorization URL above the token URL");
        QVERIFY2(top(w.token_url) < top(w.scope), "token URL above the scope");
        QVERIFY2(top(w.scope) < top(w.sign_in), "scope above the sign-in");
        // Each caption on the line of its own field.
        for (QLineEdit *e : {w.auth_url, w.token_url, w.scope}) {
            // The caption is found through the buddy relation and not by its text, so a field
            // without a linked label fails at the check after the loop.
            QLabel *caption = nullptr;
            for (QLabel *l : t.page->findChildren<QLabel *>())
                if (l->buddy() == e)
                    caption = l;
            QVERIFY(caption);
            QCOMPARE(caption->text(), e->accessibleName());
            const int middle = caption->mapTo(t.page.get(), caption->rect().center()).y();
            // The vertical centres may differ by up to 4 pixels: with the caption's centre at 300,
            // a field centred from 296 to 304 passes. Label and edit differ in height, so their
            // top edges would not serve for this.
            QVERIFY(qAbs(middle - e->mapTo(t.page.get(), e->rect().center()).y()) <= 4);
        }
    }

    // A list box's own accessible name is its current item: the caption
    // "Provider:" names it through the label relation.
    void the_provider_list_is_labelled()
    {
        SettingsPage t;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(t.w->provider);
        QVERIFY(list);
        QStringList labels;
        // relations returns pairs of a related object and the kind of relation, here filtered to
        // labels. Comparing the whole list also requires that there is exactly one label.
        for (const auto &[other, relation] : list->relations(QAccessible::Label))
            labels << other->text(QAccessible::Name);
        QCOMPARE(labels, QStringList{QStringLiteral("Provider:")});
    }

    void the_checks_before_a_run_ask_for_a_sign_in()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        w.enabled->click();
        w.server->setText(QStringLiteral("smtp.office365.com"));
        w.user->setText(QStringLiteral("a@b"));
        w.to->setText(QStringLiteral("c@d"));
        // All the fields a password login needs are filled in, so the one thing left for
        // check_before_run to refuse is the missing sign-in.
        w.pass->setText(QStringLiteral("pw"));
        w.login_oauth->click();
        QVERIFY(!t->check_before_run());
        // The fixture's dialogs object records the errors instead of showing them, so the test
        // does not block on a message box. Exactly one is expected for one failed check.
        QCOMPARE(t.dialogs->errors.size(), 1);
        QCOMPARE(t.dialogs->errors[0],
                 qMakePair(QStringLiteral("Errore Email"),
                           QStringLiteral("Eseguire l'accesso OAuth con «Accedi…» nella scheda "
                                          "email.")));
        // The literal above pins the wording the user reads; this line ties it to the constant
        // that the connection test is expected to show as well.
        QCOMPARE(t.dialogs->errors[0].second, OAUTH_SIGN_IN_FIRST);
        // Signed in (from the file), no password is asked for.
        SettingsPage saved(write_settings_json(signed_in_file()));
        QVERIFY(saved->signed_in());
        QVERIFY(saved.w->pass->text().isEmpty());
        QVERIFY(saved->check_before_run());
        QVERIFY(saved.dialogs->errors.isEmpty());
    }

    // "Testa connessione SMTP" before any sign-in asks for one, as a run
    // does; nothing is contacted and the sign-in is not marked expired.
    void the_connection_test_asks_for_a_sign_in_first()
    {
        SettingsPage t;
        const EmailWidgets &w = *t.w;
        w.enabled->click();
        w.login_oauth->click();
        // Typed after the login was chosen, because that click fills in the provider's server and
        // port and would overwrite a default server.
        w.server->setText(QStringLiteral("127.0.0.1"));
        w.port->setText(QStringLiteral("1"));
        w.user->setText(QStringLiteral("a@b"));
        w.test->click();
        // The button being enabled again marks the end of the test run, and only then is its
        // status line read.
        QTRY_VERIFY_WITH_TIMEOUT(w.test->isEnabled(), 20000);
        QCOMPARE(w.test_status->text(), QStringLiteral("✖  ") + OAUTH_SIGN_IN_FIRST);
        QCOMPARE(w.sign_in_status->text(), QStringLiteral("Accesso non eseguito."));
        // Muted and not the error colour: never having signed in is a normal state, unlike an
        // expired sign-in, which is shown in C_ERR.
        QCOMPARE(text_color(w.sign_in_status), QColor(C_MUTED));
    }

    void the_save_note_follows_the_login()
    {
        SettingsPage t;
        auto *note = t.page->findChild<QLabel *>(email_page::SAVE_NOTE);
        QVERIFY(note);
        const QString password_note = QStringLiteral(
            "La password viene cifrata con una chiave derivata da questa macchina e non è "
            "leggibile su altri computer.");
        QCOMPARE(note->text(), password_note);
        t.w->enabled->click();
        t.w->login_oauth->click();
        QCOMPARE(note->text(), QStringLiteral("L'accesso OAuth e il client secret vengono cifrati "
                                              "con una chiave derivata da questa macchina e non "
                                              "sono leggibili su altri computer: lì serve un "
                                              "nuovo accesso."));
        // The OAuth note is the longer text. The label must reserve the height its wrapped text
        // needs at the current width, or the last lines would be cut off.
        QVERIFY(note->minimumHeight() >= note->heightForWidth(note->width()));
        t.w->login_password->click();
        QCOMPARE(note->text(), password_note);
        // A file with an OAuth login shows the OAuth note.
        SettingsPage saved(write_settings_json(signed_in_file()));
        QVERIFY(saved.page->findChild<QLabel *>(email_page::SAVE_NOTE)
                    ->text()
                    .startsWith(QStringLiteral("L'accesso OAuth")));
    }

    void signs_in_and_keeps_the_sign_in_scrambled()
    {
        ServerProcess srv;
        QVERIFY(start(srv, {"--mode", "ok", "--refresh-token", "rt-page-77", "--account",
                            "anna@example.org"}));
        auto visit = std::make_shared<BrowserVisit>();
        SettingsPage t(std::nullopt, QStringLiteral("orvalis_config.json"), browser(visit));
        const EmailWidgets &w = *t.w;
        w.pass->setText(QStringLiteral("old-password")); // typed before: never used
        fill_other(w, srv.port());
        QCOMPARE(w.sign_in_status->text(), QStringLiteral("Accesso non eseguito."));
        w.sign_in->click();
        // Read right after the click, before the event loop runs again, so the page must change
        // the status and the button within the click itself.
        QCOMPARE(w.sign_in_status->text(),
                 QStringLiteral("Accesso in corso nel browser\u2026 completalo lì."));
        // One button serves both purposes: while a sign-in is pending it cancels, and its
        // accessible name has to say so.
        QCOMPARE(w.sign_in->accessibleName(), QStringLiteral("Annulla accesso"));
        // The waiting macro runs the event loop, which lets the page and the simulated browser
        // exchange the redirect and the token with the server process.
        QTRY_COMPARE_WITH_TIMEOUT(w.sign_in_status->text(),
                                  QStringLiteral("✔  Accesso eseguito come anna@example.org"),
                                  20000);
        QCOMPARE(text_color(w.sign_in_status), QColor(C_OK));
        QCOMPARE(w.sign_in->text(), QStringLiteral("🔑  Accedi…"));
        // The account name in this line comes from the server, so it has to be shown as plain
        // text; with automatic detection, markup in a name would be rendered.
        QCOMPARE(w.sign_in_status->textFormat(), Qt::PlainText);
        const SmtpSettings s = t->settings();
        // The password typed earlier must not reach the settings used for sending while OAuth is
        // the chosen login.
        QVERIFY(s.password.isEmpty());
        QVERIFY(s.oauth);
        QCOMPARE(s.oauth->refresh_token, QStringLiteral("rt-page-77"));
        QCOMPARE(s.oauth->client_secret, QStringLiteral("s3cret-of-the-app"));

        // Nothing is written until the user saves; then nothing in clear.
        QVERIFY(!QFile::exists(t.path()));
        w.save->click();
        QCOMPARE(w.file_status->text(), QStringLiteral("✔  Configurazione salvata il "
                                                       "2025-03-05 14:07:09  (accesso OAuth "
                                                       "cifrato)"));
        const QByteArray file = t.read();
        // The raw bytes are searched, so a secret in clear is found under whatever key it might be
        // stored, including the password that the OAuth login does not use.
        for (const char *secret : {"rt-page-77", "s3cret-of-the-app", "old-password"})
            QVERIFY2(!file.contains(secret), secret);
        // The unused password is left out of the file altogether, not merely scrambled.
        QCOMPARE(read_back(t).smtp_pass_enc, QString());

        // Another start of the program on the same file: signed in as before.
        SettingsPage again(file);
        QVERIFY(again->signed_in());
        QCOMPARE(again.w->sign_in_status->text(),
                 QStringLiteral("✔  Accesso eseguito come anna@example.org"));
        QVERIFY(again.w->login_oauth->isChecked());
        // Compares the whole OAuth value, so every part that its equality covers must survive
        // scrambling, saving and loading.
        QCOMPARE(again->settings().oauth, s.oauth);
        QVERIFY(again->settings().password.isEmpty());
    }

    void a_refused_sign_in_keeps_nothing_data()
    {
        QTest::addColumn<QString>("authorize");
        QTest::addColumn<QString>("failure");
        QTest::newRow("declined") << "deny"
                                  << "✖  accesso rifiutato dal provider (access_denied: The "
                                     "user declined)";
        QTest::newRow("another state") << "wrong-state"
                                       << "✖  risposta di accesso non valida (state diverso da "
                                          "quello inviato)";
    }
    void a_refused_sign_in_keeps_nothing()
    {
        QFETCH(QString, authorize);
        QFETCH(QString, failure);
        ServerProcess srv;
        QVERIFY(start(srv, {"--mode", "ok", "--authorize", authorize}));
        auto visit = std::make_shared<BrowserVisit>();
        // The page starts from a file that holds a sign-in. fill_other changes the provider and
        // the client ID, which drops that sign-in from the page, and the refused attempt must not
        // bring it back.
        SettingsPage t(write_settings_json(signed_in_file()), QStringLiteral("orvalis_config.json"),
                       browser(visit));
        const QByteArray before = t.read();
        fill_other(*t.w, srv.port());
        t.w->sign_in->click();
        QTRY_COMPARE_WITH_TIMEOUT(t.w->sign_in_status->text(), failure, 20000);
        QCOMPARE(text_color(t.w->sign_in_status), QColor(C_ERR));
        QVERIFY(!t->signed_in());
        // The file is compared byte for byte: a failed attempt writes nothing, so the sign-in
        // saved earlier stays on disk until the user saves.
        QCOMPARE(t.read(), before);
    }

    // No browser opens: the address is shown, selectable and with a copy
    // button, and the sign-in waits for the user to open it by hand.
    void no_browser_shows_the_address_to_copy()
    {
        ServerProcess srv;
        QVERIFY(start(srv, {"--mode", "ok", "--account", "bo@example.org"}));
        BrowserSignInSeams none = browser(std::make_shared<BrowserVisit>());
        QList<QUrl> tried;
        // Returning false tells the page that no browser could be opened. The lambda holds `tried`
        // by reference, so the list is declared before the page and outlives it.
        none.open_browser = [&tried](const QUrl &url) {
            tried << url;
            return false;
        };
        SettingsPage t(std::nullopt, QStringLiteral("orvalis_config.json"), none);
        const EmailWidgets &w = *t.w;
        fill_other(w, srv.port());
        auto *address = t.page->findChild<QLineEdit *>(email_page::SIGN_IN_ADDRESS);
        auto *copy = t.page->findChild<QPushButton *>(email_page::COPY_ADDRESS);
        QVERIFY(address && copy);
        QVERIFY(!address->isVisibleTo(t.page.get()));
        w.sign_in->click();
        // One attempt per click: a failed opening is not repeated.
        QCOMPARE(tried.size(), 1);
        QCOMPARE(w.sign_in_status->text(),
                 QStringLiteral("Impossibile aprire il browser di sistema: apri l'indirizzo qui "
                                "sotto in un browser."));
        QCOMPARE(text_color(w.sign_in_status), QColor(C_WARN));
        QVERIFY(address->isVisibleTo(t.page.get()) && copy->isVisibleTo(t.page.get()));
        // The address shown must be the very one the page tried to open, with its query intact, or
        // the redirect would not match the pending sign-in.
        QCOMPARE(QUrl(address->text()), tried[0]);
        QVERIFY(address->isReadOnly());
        QCOMPARE(address->accessibleName(), QStringLiteral("Indirizzo di accesso"));
        QCOMPARE(copy->accessibleName(), QStringLiteral("Copia indirizzo"));
        // The sign-in is still waiting although no browser opened, so the button must go on
        // offering to cancel it.
        QCOMPARE(w.sign_in->accessibleName(), QStringLiteral("Annulla accesso"));
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), address->text());
        QCOMPARE(w.sign_in_status->text(), QStringLiteral("Indirizzo copiato: aprilo in un browser "
                                                          "e completa lì l'accesso."));
        // The user pastes it into a browser.
        auto visit = std::make_shared<BrowserVisit>();
        const auto browser = loopback_browser(visit, pki_.ca());
        // Takes the address from the clipboard and not from the page's field, so the copy button
        // is part of the path being tested.
        browser(QUrl(QGuiApplication::clipboard()->text()));
        QTRY_COMPARE_WITH_TIMEOUT(w.sign_in_status->text(),
                                  QStringLiteral("✔  Accesso eseguito come bo@example.org"), 20000);
        QVERIFY(!address->isVisibleTo(t.page.get()));
        // The browser may still be loading its last page when the status line already reports
        // success, so its end is waited for separately before the page's contents are read.
        QTRY_VERIFY_WITH_TIMEOUT(visit->done, 10000);
        QVERIFY2(visit->page.contains(SIGN_IN_DONE_PAGE.toUtf8()), visit->page.constData());
    }

    void the_sign_in_under_way_can_be_given_up()
    {
        auto visit = std::make_shared<BrowserVisit>();
        // With `follow` false no answer ever arrives, so the sign-in is certain to be pending when
        // the button is clicked a second time.
        SettingsPage t(std::nullopt, QStringLiteral("orvalis_config.json"), browser(visit, false));
        // No server is started: the address is only recorded, so port 1 is never contacted.
        fill_other(*t.w, 1);
        t.w->sign_in->click();
        QCOMPARE(visit->opened.size(), 1);
        // The redirect address is percent-encoded inside the opened URL's query. It is decoded in
        // full so that its port, the one the page listens on, can be read.
        const QUrl redirect(
            QUrlQuery(visit->opened[0]).queryItemValue("redirect_uri", QUrl::FullyDecoded));
        t.w->sign_in->click();
        QCOMPARE(t.w->sign_in_status->text(), QStringLiteral("Accesso annullato."));
        QCOMPARE(t.w->sign_in->text(), QStringLiteral("🔑  Accedi…"));
        QCOMPARE(t.w->sign_in->accessibleName(), QStringLiteral("Accedi…"));
        QVERIFY(!t->signed_in());
        QTcpSocket late;
        // Giving up must also close the local listener. If it stayed open, a late redirect could
        // still reach a sign-in the user has cancelled, so a connection to its port has to fail.
        late.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        QVERIFY(!late.waitForConnected(2000));
    }

    void editing_the_application_forgets_the_sign_in_data()
    {
        QTest::addColumn<QString>("field");
        // The column holds the widget's object name, by which the test finds the field to edit.
        QTest::newRow("client ID") << email_page::OAUTH_CLIENT_ID;
        QTest::newRow("tenant") << email_page::OAUTH_TENANT;
        QTest::newRow("provider") << email_page::OAUTH_PROVIDER;
    }
    void editing_the_application_forgets_the_sign_in()
    {
        QFETCH(QString, field);
        SettingsPage t(write_settings_json(signed_in_file()));
        QVERIFY(t->signed_in());
        if (field == email_page::OAUTH_PROVIDER) {
            t.w->provider->setCurrentIndex(1);
            Q_EMIT t.w->provider->activated(1);
        } else {
            // Key events are used because setText does not emit textEdited, so a page that listens
            // for edits by the user would miss it. Typing makes the client ID "app-1x", which is
            // another application than the one signed in.
            QTest::keyClicks(t.page->findChild<QLineEdit *>(field), QStringLiteral("x"));
        }
        QVERIFY(!t->signed_in());
        QCOMPARE(t.w->sign_in_status->text(), QStringLiteral("Accesso non eseguito."));
        // The user typed an address: that keeps the sign-in.
        SettingsPage u(write_settings_json(signed_in_file()));
        QTest::keyClicks(u.w->to, QStringLiteral("x"));
        QVERIFY(u->signed_in());
    }

    void a_file_from_elsewhere_asks_for_a_new_sign_in()
    {
        EmailSettings s = signed_in_file();
        s.oauth_refresh_enc = QStringLiteral("bm90IG91cnM="); // another machine's
        SettingsPage t(write_settings_json(s));
        // Only the token is lost when it cannot be unscrambled. The login, client ID and tenant
        // are kept, so the user has to sign in again but not fill in the form again.
        QVERIFY(t.w->login_oauth->isChecked());
        QVERIFY(!t->signed_in());
        QCOMPARE(t.w->sign_in_status->text(), QStringLiteral("Accesso non eseguito."));
        QCOMPARE(t.w->client_id->text(), QStringLiteral("app-1"));
        QCOMPARE(t.w->tenant->text(), QStringLiteral("contoso.example"));
    }

    // The connection test refreshes the token first: a revoked sign-in is
    // told on the test line and on the sign-in line, and no server is
    // contacted (port 1 has none). The refused token leaves the file, so
    // that the next start does not read as signed in.
    void the_connection_test_finds_the_sign_in_revoked()
    {
        ServerProcess srv;
        QVERIFY(start(srv, {"--mode", "expired"}));
        EmailSettings s = signed_in_file();
        s.smtp_server = QStringLiteral("127.0.0.1");
        s.smtp_port = QStringLiteral("1");
        // The provider "Altro" takes its URLs from the settings, which lets the token request go
        // to the local server.
        s.oauth_provider = OAUTH_OTHER;
        s.oauth_auth_url = QStringLiteral("https://127.0.0.1:%1/authorize").arg(srv.port());
        s.oauth_token_url = QStringLiteral("https://127.0.0.1:%1/token").arg(srv.port());
        s.oauth_scope = QStringLiteral("smtp");
        SettingsPage t(write_settings_json(s), QStringLiteral("orvalis_config.json"),
                       browser(std::make_shared<BrowserVisit>()));
        QVERIFY(t->signed_in());
        t.w->test->click();
        QTRY_VERIFY_WITH_TIMEOUT(t.w->test->isEnabled(), 20000);
        QCOMPARE(t.w->test_status->text(), QStringLiteral("✖  ") + OAUTH_EXPIRED);
        QCOMPARE(t.w->sign_in_status->text(), QStringLiteral("✖  ") + OAUTH_EXPIRED);
        QVERIFY(!t->signed_in());
        // Loads a second page from what the first one left on disk, with no save in between, to
        // show that the refusal itself changed the file.
        SettingsPage restarted(t.read());
        QVERIFY(restarted.w->login_oauth->isChecked());
        QVERIFY(!restarted->signed_in());
        QCOMPARE(restarted.w->sign_in_status->text(), QStringLiteral("Accesso non eseguito."));
    }

    // Without a save, the file follows what the provider says of the
    // sign-in it holds: a renewed refresh token takes the old one's place; a
    // refused one is forgotten with its account, so that the next start does
    // not read as signed in. The page tells a refusal in the one wording of
    // an expiry. A file that holds anything else stays as it was.
    void the_file_follows_the_provider_data()
    {
        QTest::addColumn<bool>("refused"); // else renewed
        QTest::addColumn<QString>("in_file"); // "password": a password login's file
        QTest::addColumn<bool>("changed");
        // Gives six rows, three kinds of file for each outcome. Only the two whose file holds the
        // page's own token, rt-saved, expect a change.
        for (const bool refused : {false, true}) {
            const char *what = refused ? "refused" : "renewed";
            QTest::addRow("%s, the file holds that token", what) << refused << "rt-saved" << true;
            QTest::addRow("%s, the file holds another sign-in", what)
                << refused << "rt-other" << false;
            QTest::addRow("%s, the file is a password login's", what)
                << refused << "password" << false;
        }
    }
    void the_file_follows_the_provider()
    {
        QFETCH(bool, refused);
        QFETCH(QString, in_file);
        QFETCH(bool, changed);
        SettingsPage t(write_settings_json(signed_in_file()));
        QVERIFY(t->signed_in());
        const EmailSettings on_disk = in_file == QLatin1String("password")
                                          ? EmailSettings{}
                                          : signed_in_file(in_file);
        // Replaces the file after the page has loaded rt-saved, so the page and the disk can
        // disagree, as when the file was saved from somewhere else in the meantime.
        t.write(write_settings_json(on_disk));
        const QByteArray before = t.read();
        if (refused) {
            // The account object is told of the outcome directly, so this test needs no server and
            // looks only at how the page and the file react.
            t.account->refuse_sign_in();
            QVERIFY(!t->signed_in());
            QCOMPARE(t.w->sign_in_status->text(), QStringLiteral("✖  ") + OAUTH_EXPIRED);
            QCOMPARE(t.w->sign_in_status->text(),
                     QStringLiteral("✖  accesso OAuth scaduto, accedi di nuovo"));
            QCOMPARE(text_color(t.w->sign_in_status), QColor(C_ERR));
        } else {
            t.account->renew_refresh_token(QStringLiteral("rt-renewed"));
            // The page takes the renewed token in every row, including those where the file
            // belongs to another sign-in and must stay untouched.
            QCOMPARE(t->settings().oauth->refresh_token, QStringLiteral("rt-renewed"));
        }
        if (!changed) {
            // Writing here would overwrite a login that the provider's answer does not concern.
            QCOMPARE(t.read(), before);
            return;
        }
        EmailSettings expected = on_disk;
        // Builds the expected file from the one on disk with only the affected fields changed.
        // Comparing it as a whole works because scramble gives the same output for the same input.
        expected.oauth_refresh_enc = refused ? QString() : scramble(QStringLiteral("rt-renewed"));
        if (refused)
            expected.oauth_account.clear();
        QCOMPARE(t.read(), write_settings_json(expected)); // saved_at and the rest as they were
        QVERIFY(!t.read().contains("rt-renewed"));
        // The next start on that file.
        SettingsPage restarted(t.read());
        QVERIFY(restarted.w->login_oauth->isChecked());
        // A renewal keeps the next start signed in, under the account name that was already in the
        // file; a refusal leaves the login chosen but not signed in.
        QCOMPARE(restarted->signed_in(), !refused);
        QCOMPARE(restarted.w->sign_in_status->text(),
                 refused ? QStringLiteral("Accesso non eseguito.")
                         : QStringLiteral("✔  Accesso eseguito come anna@contoso.example"));
        QCOMPARE(restarted.w->client_id->text(), QStringLiteral("app-1"));
    }

    void deleting_the_settings_file_forgets_the_sign_in()
    {
        SettingsPage t(write_settings_json(signed_in_file()));
        QVERIFY(t->signed_in());
        t.w->remove->click(); // the question answered yes
        QVERIFY(!QFile::exists(t.path()));
        // The page must also drop the token it holds in memory; otherwise a later save would write
        // the deleted sign-in back.
        QVERIFY(!t->signed_in());
        QCOMPARE(t.w->sign_in_status->text(), QStringLiteral("Accesso non eseguito."));
    }

    void back_to_the_password_the_file_is_as_ever()
    {
        SettingsPage t(write_settings_json(signed_in_file()));
        t.w->login_password->click();
        t.w->pass->setText(QStringLiteral("pw"));
        t.w->save->click();
        // A password login's file has no OAuth key and no login key at all. A reader therefore has
        // to take a missing login as the password one, which the last check confirms.
        QVERIFY(!t.read().contains("oauth"));
        QVERIFY(!t.read().contains("smtp_login"));
        QCOMPARE(read_back(t).smtp_login, SMTP_LOGIN_PASSWORD);
    }
};

QTEST_MAIN(TestEmailOAuth)
#include "test_email_oauth.moc"
