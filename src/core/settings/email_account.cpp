// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/settings/email_account.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <thread>
#include <utility>
#include <variant>

#include "core/common/atomic_file.h"
#include "core/common/system_name.h"
#include "core/common/text_format.h"
#include "core/report/email_delivery.h"
#include "core/settings/saved_sign_in.h"
#include "core/settings/scramble.h"

namespace orvalis {

namespace {

// An empty secret stays an empty member, which account_of() takes to mean that the file keeps
// none.
QString scrambled(const QString &text, const QByteArray &key)
{
    return text.isEmpty() ? QString() : scramble(text, key);
}

// Text that is not strict Base64, or whose bytes are not valid UTF-8 once the key is applied, ends
// up as an empty string, so callers see an unreadable secret and a missing one alike.
QString unscrambled(const QString &text, const QByteArray &key)
{
    return unscramble(text, key).value_or(QString());
}

} // namespace

// Needs the application object to exist, since the program's folder is asked of it. When Qt knows
// no user folder the second path is empty, and choose_config_file() then stays beside the program.
ConfigChoice program_config_file()
{
    return choose_config_file(
        config_places(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(user_config_location(system_name()))));
}

// The reverse of account_of(): a member added to one mapping has to be added to the other, or it
// is lost between a save and the next load.
EmailSettings settings_file_of(const EmailForm &form, const SignIn &sign_in,
                               const QString &saved_at, const QByteArray &key)
{
    EmailSettings s;
    s.smtp_server = form.server;
    s.smtp_port = form.port;
    s.smtp_proto = form.protocol;
    s.smtp_user = form.sender;
    // The password is not used with OAuth, and not kept either.
    s.smtp_pass_enc = form.oauth ? QString() : scrambled(form.password.value_or(QString()), key);
    s.smtp_to = form.recipient;
    // With a password login the OAuth members keep their defaults, even when the form still has a
    // client id or secret filled in.
    if (form.oauth) {
        const OAuthLogin &o = form.login;
        s.smtp_login = SMTP_LOGIN_OAUTH2;
        s.oauth_provider = o.provider;
        s.oauth_client_id = o.client_id;
        s.oauth_client_secret_enc = scrambled(o.client_secret, key);
        s.oauth_tenant = o.tenant;
        s.oauth_auth_url = o.auth_url;
        s.oauth_token_url = o.token_url;
        s.oauth_scope = o.scope;
        s.oauth_refresh_enc = scrambled(sign_in.refresh_token, key);
        s.oauth_account = sign_in.account;
    }
    s.email_enabled = form.enabled;
    s.saved_at = saved_at;
    return s;
}

LoadedAccount account_of(const EmailSettings &s, const QByteArray &key)
{
    LoadedAccount a;
    EmailForm &f = a.form;
    f.enabled = s.email_enabled;
    f.server = s.smtp_server;
    f.port = s.smtp_port;
    f.protocol = s.smtp_proto;
    f.sender = s.smtp_user;
    // No password and an unreadable one are kept apart. An empty member leaves the optional unset;
    // "abc", whose length is not a multiple of 4, fails to unscramble and sets it to an empty
    // string.
    if (!s.smtp_pass_enc.isEmpty())
        f.password = unscrambled(s.smtp_pass_enc, key);
    f.recipient = s.smtp_to;
    // Any other login value reads as a password login.
    f.oauth = s.smtp_login == SMTP_LOGIN_OAUTH2;
    f.login.provider = s.oauth_provider;
    f.login.client_id = s.oauth_client_id;
    f.login.client_secret = unscrambled(s.oauth_client_secret_enc, key);
    f.login.tenant = s.oauth_tenant;
    f.login.auth_url = s.oauth_auth_url;
    f.login.token_url = s.oauth_token_url;
    f.login.scope = s.oauth_scope;
    // The login fields above are copied for either kind of login, but a refresh token is taken
    // only when OAuth is the chosen one.
    if (f.oauth)
        a.sign_in.refresh_token = unscrambled(s.oauth_refresh_enc, key);
    // An account name without a usable token would name someone who is not signed in, so it is
    // dropped.
    if (!a.sign_in.refresh_token.isEmpty())
        a.sign_in.account = s.oauth_account;
    return a;
}

EmailAccount::EmailAccount(EmailAccountSeams seams, QObject *parent)
    : QObject(parent), seams_(std::move(seams))
{
    if (!seams_.ui) {
        seams_.ui = UiChannel::create(this);
        own_channel_ = true;
    }
}

EmailAccount::~EmailAccount()
{
    // A channel handed in belongs to its owner, who may still be using it, so only the account's
    // own is closed here. A test still running shares ownership of the channel object, which
    // therefore outlives the account if need be.
    if (own_channel_)
        seams_.ui->close();
}

QDateTime EmailAccount::now() const
{
    return seams_.now ? seams_.now() : QDateTime::currentDateTime();
}

std::optional<EmailForm> EmailAccount::load(AccountNote &note)
{
    const QString &path = file();
    if (!QFileInfo::exists(path)) {
        note = {QStringLiteral("Nessuna configurazione salvata."), Tone::muted};
        return std::nullopt;
    }
    const auto read = read_settings_file(path);
    if (const auto *failure = std::get_if<SettingsError>(&read)) {
        note = {QStringLiteral("✖  Errore caricamento: ") + failure->description, Tone::failed};
        return std::nullopt;
    }
    // The whole file was checked: it is taken as a whole.
    const EmailSettings &s = std::get<EmailSettings>(read);
    LoadedAccount loaded = account_of(s, scramble_key());
    // Replaces whatever sign-in was held, even with an empty one: loading a password login's file
    // signs the account out in memory. The early returns above leave it untouched.
    sign_in_ = loaded.sign_in;
    note = {QStringLiteral("✔  Configurazione caricata (salvata il %1)").arg(s.saved_at), Tone::ok};
    return loaded.form;
}

AccountNote EmailAccount::save(const EmailForm &form)
{
    const EmailSettings s = settings_file_of(form, sign_in_, full_stamp(now()), scramble_key());
    // The user's configuration folder is made on the first save, private.
    // The file is written beside the old one and moved over it, readable by
    // the owner only.
    const QString &path = file();
    QString error;
    if (seams_.config.in_user_dir)
        error = make_private_dir(QFileInfo(path).path());
    // When the folder could not be made, the write is skipped and the note gives the folder's
    // error.
    if (error.isEmpty())
        error = write_file_atomically(path, write_settings_json(s), true);
    if (!error.isEmpty())
        return {QStringLiteral("✖  Errore salvataggio: ") + error, Tone::failed};
    return {QStringLiteral("✔  Configurazione salvata il %1  (%2)")
                .arg(s.saved_at, form.oauth ? QStringLiteral("accesso OAuth cifrato")
                                            : QStringLiteral("password cifrata")),
            Tone::ok};
}

bool EmailAccount::has_file() const { return QFileInfo::exists(file()); }

AccountNote EmailAccount::remove_file()
{
    if (!has_file())
        return {QStringLiteral("Nessuna configurazione da eliminare."), Tone::muted};
    QFile f(file());
    // On failure the sign-in is kept, because the file that holds it is still there.
    if (!f.remove())
        return {QStringLiteral("✖  Errore: ") + f.errorString(), Tone::failed};
    // The sign-in lived in that file: it goes with it.
    forget_sign_in();
    return {QStringLiteral("✔  Configurazione eliminata."), Tone::waiting};
}

SmtpSettings EmailAccount::smtp_settings(const EmailForm &form) const
{
    SmtpSettings s;
    s.server = form.server;
    s.port = form.port;
    s.protocol = form.protocol;
    s.sender = form.sender;
    if (form.oauth) { // no password then
        s.oauth = form.login;
        // The form's login does not carry the account's token, so it is filled in from the sign-in
        // held now; it is empty when not signed in.
        s.oauth->refresh_token = sign_in_.refresh_token;
    } else {
        s.password = form.password.value_or(QString());
    }
    s.recipient = form.recipient;
    s.trusted_cas = seams_.smtp_trusted_cas;
    s.timeout_ms = seams_.smtp_timeout_ms.value_or(DEFAULT_SMTP_TIMEOUT_MS);
    return s;
}

void EmailAccount::signed_in_as(const SignIn &sign_in) { sign_in_ = sign_in; }

void EmailAccount::forget_sign_in() { sign_in_ = {}; }

void EmailAccount::renew_refresh_token(const QString &refresh_token)
{
    // test_connection() passes on the update's token without looking at it, so an empty one means
    // nothing was renewed.
    if (refresh_token.isEmpty() || refresh_token == sign_in_.refresh_token)
        return;
    // The old token is needed to recognise the sign-in in the file. With A held and B handed out,
    // a file holding A gets B, while one holding C is left alone. Memory keeps B even when the
    // write fails.
    const QString old = std::exchange(sign_in_.refresh_token, refresh_token);
    // The file keeps working only with the new token when the provider
    // retires the old one.
    const QString error = replace_saved_refresh_token(file(), old, refresh_token);
    if (!error.isEmpty())
        Q_EMIT file_not_written(
            {QStringLiteral("✖  Errore salvataggio del nuovo accesso OAuth: ") + error,
             Tone::failed});
}

void EmailAccount::refuse_sign_in()
{
    // The refused token goes from the file too: at the next start the login
    // reads as not signed in, not as signed in with a token that no longer
    // works.
    const QString error = replace_saved_refresh_token(file(), sign_in_.refresh_token, {});
    // Only after the file was dealt with: an empty old token would make
    // replace_saved_refresh_token() return at once. Slots of the signals below already find the
    // account signed out.
    forget_sign_in();
    Q_EMIT sign_in_refused();
    if (!error.isEmpty())
        Q_EMIT file_not_written(
            {QStringLiteral("✖  Errore salvataggio dell'accesso OAuth: ") + error, Tone::failed});
}

void EmailAccount::test_connection(const EmailForm &form)
{
    // A detached thread, which never keeps the process alive and holds only
    // copies and the channel; the account is used only by the closure it
    // posts, which runs on the UI thread.
    std::thread([to = QPointer<EmailAccount>(this), ui = seams_.ui, s = smtp_settings(form)] {
        OAuthUpdate update;
        const std::optional<QString> failure = test_smtp_connection(s, &update);
        const AccountNote outcome =
            failure ? AccountNote{QStringLiteral("✖  ") + *failure, Tone::failed}
                    : AccountNote{QStringLiteral("✔  Connessione riuscita"), Tone::ok};
        // The pointer is tested inside the closure, on the thread that owns the account, so the
        // account cannot go away between the test and its use.
        ui->post([to, outcome, update] {
            if (!to)
                return;
            // Renewal comes before refusal, so that refuse_sign_in() looks for the token the file
            // now holds.
            to->renew_refresh_token(update.refresh_token);
            if (update.sign_in_again)
                to->refuse_sign_in();
            Q_EMIT to->connection_tested(outcome);
        });
    }).detach();
}

} // namespace orvalis
