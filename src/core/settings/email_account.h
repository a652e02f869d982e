// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The e-mail account: the settings file (where it is, load, save, delete),
// the mapping between what the e-mail form shows and what the file keeps
// (scrambled secrets included), the OAuth sign-in that goes with it and the
// SMTP connection test. The e-mail page only maps its widgets to and from an
// EmailForm and shows the notes the account hands back; the run controller
// hands it the refresh tokens the provider renews or refuses.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/common/tone.h"
#include "core/common/ui_channel.h"
#include "core/report/smtp_settings.h"
#include "core/settings/config_location.h"
#include "core/settings/settings_codec.h"

namespace orvalis {

// Where the program keeps its settings file when nobody says otherwise:
// beside the program, or in the user's own configuration folder.
ConfigChoice program_config_file();

// What the e-mail form holds, trimmed as it is used (the password and the
// client secret exactly as typed).
struct EmailForm {
    bool enabled = false; // "Invia email automaticamente al termine del test"
    QString server;
    QString port = DEFAULT_SMTP_PORT;
    QString protocol = PROTO_STARTTLS;
    QString sender;
    // Read from a file: none when the file keeps no password, and the form
    // then keeps what it shows; empty when it was scrambled elsewhere.
    std::optional<QString> password;
    QString recipient;
    bool oauth = false; // the OAuth 2.0 login chosen instead of the password
    OAuthLogin login; // its fields; the refresh token is the account's

    bool operator==(const EmailForm &) const = default;
};

// The OAuth sign-in an account holds: memory only until a save.
struct SignIn {
    QString refresh_token; // empty: not signed in
    QString account; // who signed in, when the provider said

    bool operator==(const SignIn &) const = default;
};

// The file's members for `form` and `sign_in`, saved at `saved_at`, secrets
// scrambled with `key`. A password login's file has no OAuth member, and no
// password is kept with the OAuth login.
EmailSettings settings_file_of(const EmailForm &form, const SignIn &sign_in,
                               const QString &saved_at, const QByteArray &key);

// What the form and the sign-in are after a load of `s`. Secrets scrambled
// with another key read as none: such a file asks for a new password or
// sign-in.
struct LoadedAccount {
    EmailForm form;
    SignIn sign_in;
};
LoadedAccount account_of(const EmailSettings &s, const QByteArray &key);

// An outcome to show: the text and its tone.
struct AccountNote {
    QString text;
    Tone tone = Tone::muted;

    bool operator==(const AccountNote &) const = default;
};

// What the account takes from outside. Every member left empty gets the
// real thing, but for the file, which is needed.
struct EmailAccountSeams {
    ConfigChoice config; // the settings file
    std::function<QDateTime()> now; // stamp of a save
    // The connection test's way back to the UI thread; its owner closes it
    // before going away. None: one of the account's own.
    std::shared_ptr<UiChannel> ui;
    QList<QSslCertificate> smtp_trusted_cas; // trust these instead of the system store
    std::optional<int> smtp_timeout_ms; // SMTP connect/read/write limit
};

class EmailAccount : public QObject {
    Q_OBJECT
public:
    explicit EmailAccount(EmailAccountSeams seams, QObject *parent = nullptr);
    ~EmailAccount() override;

    const QString &file() const { return seams_.config.file; }
    const QList<QSslCertificate> &smtp_trusted_cas() const { return seams_.smtp_trusted_cas; }

    // The settings file. A load that works takes the sign-in the file keeps
    // and hands back the form to show; one that does not changes nothing.
    // Either way `note` says what happened.
    std::optional<EmailForm> load(AccountNote &note);
    // Writes `form` with the sign-in held now, readable by the owner only;
    // the user's configuration folder is made, private, on the first save.
    AccountNote save(const EmailForm &form);
    bool has_file() const;
    // Deletes the file; the sign-in it kept goes with it.
    AccountNote remove_file();

    // What an e-mail or a connection test works with for `form`.
    SmtpSettings smtp_settings(const EmailForm &form) const;

    // The sign-in.
    const SignIn &sign_in() const { return sign_in_; }
    bool signed_in() const { return !sign_in_.refresh_token.isEmpty(); }
    // A sign-in in the browser worked: kept in memory until a save.
    void signed_in_as(const SignIn &sign_in);
    // Forgotten in memory (another application, a sign-in that failed); the
    // file is left as it is.
    void forget_sign_in();
    // The provider handed out a new refresh token with an access token: it
    // replaces the old one, here and in the settings file when that holds
    // the old one, every other member as it was.
    void renew_refresh_token(const QString &refresh_token);
    // The provider refused the refresh token (expired, revoked): it is
    // forgotten here and in the settings file when that holds it, so the
    // next start does not read as signed in. sign_in_refused() tells.
    void refuse_sign_in();

    // Tries the SMTP server with `form` on a thread of its own; the outcome
    // comes back on the UI thread as connection_tested(), after the sign-in
    // has taken what the provider said of it.
    void test_connection(const EmailForm &form);

Q_SIGNALS:
    void sign_in_refused();
    // The file could not take a renewed or refused sign-in.
    void file_not_written(const orvalis::AccountNote &note);
    void connection_tested(const orvalis::AccountNote &outcome);

private:
    QDateTime now() const;

    EmailAccountSeams seams_;
    bool own_channel_ = false;
    SignIn sign_in_;
};

} // namespace orvalis

Q_DECLARE_METATYPE(orvalis::AccountNote)
