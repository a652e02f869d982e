// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The e-mail settings tab: the SMTP fields, the connection test, the OAuth
// sign-in and the settings file's buttons. The form maps to and from an
// EmailForm; the account (core/settings/email_account.h) keeps the file, the
// sign-in and the connection test, and the page shows what it says. The
// window reads the result e-mail's settings from the page, asks it to check
// them before a run and locks its inputs while a run goes on.
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/common/dialogs.h"
#include "core/report/browser_sign_in.h"
#include "core/report/smtp_settings.h"
#include "core/settings/email_account.h"
#include "gui/widgets/ui_kit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvalis {

// Object names of the page's widgets, for whoever has to find one.
namespace email_page {
inline const QString ENABLED = QStringLiteral("email_enabled");
inline const QString SERVER = QStringLiteral("smtp_server");
inline const QString PORT = QStringLiteral("smtp_port");
inline const QString STARTTLS = QStringLiteral("smtp_proto_starttls");
inline const QString SSL_TLS = QStringLiteral("smtp_proto_ssl");
inline const QString SENDER = QStringLiteral("smtp_user");
inline const QString PASSWORD = QStringLiteral("smtp_pass");
inline const QString RECIPIENT = QStringLiteral("smtp_to");
inline const QString LOGIN_PASSWORD = QStringLiteral("smtp_login_password");
inline const QString LOGIN_OAUTH = QStringLiteral("smtp_login_oauth");
inline const QString OAUTH_BOX = QStringLiteral("oauth_box");
inline const QString OAUTH_PROVIDER = QStringLiteral("oauth_provider");
inline const QString OAUTH_CLIENT_ID = QStringLiteral("oauth_client_id");
inline const QString OAUTH_TENANT = QStringLiteral("oauth_tenant");
inline const QString OAUTH_SECRET = QStringLiteral("oauth_client_secret");
inline const QString OAUTH_AUTH_URL = QStringLiteral("oauth_auth_url");
inline const QString OAUTH_TOKEN_URL = QStringLiteral("oauth_token_url");
inline const QString OAUTH_SCOPE = QStringLiteral("oauth_scope");
inline const QString SIGN_IN_BUTTON = QStringLiteral("oauth_sign_in");
inline const QString SIGN_IN_STATUS = QStringLiteral("oauth_status");
inline const QString SIGN_IN_ADDRESS = QStringLiteral("oauth_address");
inline const QString COPY_ADDRESS = QStringLiteral("oauth_copy_address");
inline const QString SAVE_NOTE = QStringLiteral("config_note");
inline const QString TEST_STATUS = QStringLiteral("smtp_test_status");
inline const QString TEST_BUTTON = QStringLiteral("smtp_test");
inline const QString SAVE_BUTTON = QStringLiteral("config_save");
inline const QString LOAD_BUTTON = QStringLiteral("config_load");
inline const QString DELETE_BUTTON = QStringLiteral("config_delete");
inline const QString FILE_STATUS = QStringLiteral("config_status");
} // namespace email_page

// What the page takes from outside. The dialogs are needed.
struct EmailPageSeams {
    std::shared_ptr<Dialogs> dialogs; // the "Errore Email" box, the delete question
    // The browser (empty: the system's) and the token endpoint's CAs (empty:
    // those the account trusts for SMTP).
    BrowserSignInSeams sign_in;
};

class EmailSettingsPage : public QWidget {
    Q_OBJECT
public:
    // With PageStart::now the page is built here and its owner loads the
    // settings file; with PageStart::when_needed, ready() does both.
    explicit EmailSettingsPage(EmailAccount &account, EmailPageSeams seams,
                               QWidget *parent = nullptr, PageStart start = PageStart::now);

    // Builds the page and loads the settings file, the first time only.
    // The methods below that change something call it first; the const ones
    // read the widgets, so their caller sees to it (MainWindow::email()).
    void ready();
    bool built() const { return built_; }
    void setVisible(bool visible) override; // a page about to show is ready

    // The fields as the form holds them: trimmed, but the password and the
    // client secret exactly as typed.
    EmailForm form() const;
    // A copy of the fields as an e-mail or test thread uses them (UI thread),
    // with the account's sign-in.
    SmtpSettings settings() const;
    // The box "Invia email automaticamente al termine del test" is ticked.
    bool email_enabled() const;
    // The result e-mail's settings when its box is ticked.
    std::optional<SmtpSettings> result_email() const;
    // The e-mail checks before a run: true when the box is not ticked or
    // every needed field is filled; otherwise false after an "Errore Email"
    // box naming the first that is missing.
    bool check_before_run();
    // Locked: every input but the box is disabled (a run is going on).
    // Unlocked: the inputs follow the box again. The box works either way,
    // and a click on it sets the inputs as it always does.
    void set_locked(bool locked);
    // Selects the protocol's radio button (neither for an unknown one, which
    // is kept as it is); the port stays as it is.
    void set_protocol(const QString &protocol);

    // The settings file, with the outcome on the page's file status line.
    void load_settings();
    void save_settings();
    void delete_settings(); // after a yes/no question
    QString config_file() const { return account_.file(); }

    // Starts the account's SMTP connection test; its outcome shows on the
    // test status line.
    void test_connection();

    // The OAuth 2.0 login: "OAuth 2.0" chosen instead of "Password".
    bool oauth_chosen() const;
    // Starts the sign-in in the browser ("Accedi…"), or gives up the one
    // going on; the outcome shows on the sign-in line.
    void sign_in();
    bool signed_in() const { return account_.signed_in(); }

private:
    void build();
    void toggle_fields();
    void protocol_clicked(const QString &protocol);
    void show_form(const EmailForm &form);
    void show_test_result(const AccountNote &outcome);
    void show_sign_in_refused();
    QWidget *build_oauth_box();
    void login_chosen();
    void show_login();
    void provider_chosen();
    void fill_provider_server();
    void forget_sign_in();
    void set_sign_in_caption(const QString &text);
    OAuthLogin oauth_login() const;
    void show_sign_in_state();
    void signed_in_as(const SignInResult &r);
    void sign_in_failed(const QString &why);
    void show_sign_in_address(const QUrl &address);
    void hide_sign_in_address();

    EmailAccount &account_;
    EmailPageSeams seams_;
    bool built_ = false;
    QString protocol_ = PROTO_STARTTLS;

    QCheckBox *enabled_chk_ = nullptr;
    QLineEdit *server_entry_ = nullptr;
    QLineEdit *port_entry_ = nullptr;
    QRadioButton *starttls_rb_ = nullptr;
    QRadioButton *ssl_rb_ = nullptr;
    QLineEdit *user_entry_ = nullptr;
    QLineEdit *pass_entry_ = nullptr;
    QLineEdit *to_entry_ = nullptr;
    QRadioButton *login_password_rb_ = nullptr;
    QRadioButton *login_oauth_rb_ = nullptr;
    bool oauth_shown_ = false; // the login the form shows now
    QList<QWidget *> password_rows_; // shown with the password login
    QWidget *oauth_box_ = nullptr; // shown with the OAuth login
    QComboBox *provider_combo_ = nullptr;
    QLineEdit *client_id_entry_ = nullptr;
    QLineEdit *tenant_entry_ = nullptr;
    QLineEdit *secret_entry_ = nullptr;
    QLineEdit *auth_url_entry_ = nullptr;
    QLineEdit *token_url_entry_ = nullptr;
    QLineEdit *scope_entry_ = nullptr;
    QList<QWidget *> tenant_row_, secret_row_, other_rows_; // by provider
    QPushButton *sign_in_btn_ = nullptr;
    QLabel *sign_in_status_lbl_ = nullptr;
    QWidget *address_row_ = nullptr; // the sign-in's address, when no browser opened
    QLineEdit *address_entry_ = nullptr;
    QPushButton *copy_address_btn_ = nullptr;
    BrowserSignIn *sign_in_flow_ = nullptr; // while a sign-in goes on
    QList<QWidget *> inputs_; // what the box enables
    QLabel *test_status_lbl_ = nullptr;
    QPushButton *test_btn_ = nullptr;
    QPushButton *save_btn_ = nullptr;
    QPushButton *load_btn_ = nullptr;
    QPushButton *delete_btn_ = nullptr;
    QLabel *file_status_lbl_ = nullptr;
    QLabel *save_note_lbl_ = nullptr; // what the file keeps scrambled
};

} // namespace orvalis
