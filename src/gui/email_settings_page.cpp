// SPDX-License-Identifier: GPL-3.0-or-later

// The e-mail settings tab: SMTP fields, connection test button and the
// settings file buttons, wired to the account that does the work.
#include "gui/email_settings_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

#include "core/common/text_format.h"
#include "core/report/oauth_refresh.h"
#include "core/report/provider_server.h"
#include "gui/palette.h"
#include "gui/tones.h"
#include "gui/widgets/caption_button.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

QLabel *label(const QString &text, const QFont &font, const QString &color = {})
{
    return make_label(text, font, color, {}, nullptr);
}

// A state's line, which may start with a symbol and be long.
QLabel *status_label(const QString &color = {})
{
    return make_line_label({}, helvetica(9, false, true), color, {}, nullptr);
}

QPushButton *button(const QString &text, const QString &background, const QString &name)
{
    auto *b = new CaptionButton(text);
    b->setObjectName(name);
    style_button(b, background, 9, 12, 6);
    return b;
}

// Row label of the SMTP grid: 20 characters wide, text to the right.
QWidget *row_label(const QString &text)
{
    QLabel *l = label(text, helvetica(10));
    l->setFixedWidth(char_width(l->font(), 20));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return with_margins(l, QMargins(0, 6, 8, 6), Qt::AlignRight);
}

QWidget *entry_cell(QLineEdit *e) { return with_margins(e, QMargins(0, 6, 0, 6), Qt::AlignLeft); }

QLineEdit *entry(int chars, const QString &caption, const QString &name)
{
    QLineEdit *e = text_entry({}, chars, caption);
    e->setObjectName(name);
    return e;
}

QRadioButton *proto_radio(const QString &text, const QString &name)
{
    auto *rb = new QRadioButton(text);
    rb->setObjectName(name);
    rb->setFont(helvetica(10));
    rb->setAccessibleName(text);
    return rb;
}

const QString SIGN_IN_CAPTION = QStringLiteral("🔑  Accedi…");

// What the settings box says the file keeps scrambled, for each login.
const QString PASSWORD_NOTE = QStringLiteral("La password viene cifrata con una chiave derivata "
                                             "da questa macchina e non è leggibile su altri "
                                             "computer.");
const QString OAUTH_NOTE = QStringLiteral(
    "L'accesso OAuth e il client secret vengono cifrati con "
    "una chiave derivata da questa macchina e non sono "
    "leggibili su altri computer: lì serve un nuovo accesso.");

void show_note(QLabel *line, const AccountNote &note)
{
    show_status(line, note.text, tone_color(note.tone));
}

} // namespace

EmailSettingsPage::EmailSettingsPage(EmailAccount &account, EmailPageSeams seams, QWidget *parent,
                                     PageStart start)
    : QWidget(parent), account_(account), seams_(std::move(seams))
{
    set_colors(this, {}, BG);
    // What the account hears from a run's e-mail shows once the page is
    // built; before that, the page shows the account as it is when built.
    connect(&account_, &EmailAccount::sign_in_refused, this, [this] {
        if (built_)
            show_sign_in_refused();
    });
    connect(&account_, &EmailAccount::file_not_written, this, [this](const AccountNote &note) {
        if (built_)
            show_note(file_status_lbl_, note);
    });
    connect(&account_, &EmailAccount::connection_tested, this,
            &EmailSettingsPage::show_test_result);
    if (start == PageStart::now)
        build();
}

void EmailSettingsPage::ready()
{
    if (built_)
        return;
    build();
    load_settings();
}

void EmailSettingsPage::setVisible(bool visible)
{
    // Built before it is shown, so that its widgets show with it.
    if (visible)
        ready();
    QWidget::setVisible(visible);
}

void EmailSettingsPage::build()
{
    built_ = true;
    setStyleSheet(entry_focus_rules());
    // The page scrolls when the window is made smaller than its content, so
    // the tab never holds the window above its minimum size.
    auto *area = new QWidget;
    set_colors(area, {}, BG);
    auto *page = new QVBoxLayout(area);
    page->setContentsMargins(24, 20, 24, 20);
    page->setSpacing(0);
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(area);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller);

    page->addWidget(
        label(QStringLiteral("Configurazione server per l'invio email dei risultati del test"),
              helvetica(12, true), HDR_BG),
        0, Qt::AlignLeft);
    page->addSpacing(2);
    page->addWidget(label(QStringLiteral("Nota: per inviare email si usa il protocollo SMTP "
                                         "(porta 587 STARTTLS o 465 SSL)."),
                          helvetica(9), NOTE_GREY),
                    0, Qt::AlignLeft);
    page->addSpacing(14);

    // ---- SMTP server ----
    QGroupBox *smtp_box = titled_group(QStringLiteral("Impostazioni server SMTP"));
    auto *smtp_layout = new QVBoxLayout(smtp_box);
    smtp_layout->setContentsMargins(16, 14, 16, 14);
    auto *grid_host = new QWidget;
    auto *grid = new QGridLayout(grid_host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    smtp_layout->addWidget(grid_host, 0, Qt::AlignLeft | Qt::AlignTop);

    enabled_chk_ = new QCheckBox(QStringLiteral("Invia email automaticamente al termine del test"));
    enabled_chk_->setObjectName(email_page::ENABLED);
    enabled_chk_->setFont(helvetica(10, true));
    set_colors(enabled_chk_, HDR_BG);
    enabled_chk_->setAccessibleName(enabled_chk_->text());
    grid->addWidget(with_margins(enabled_chk_, QMargins(0, 0, 0, 14)), 0, 0, 1, 4);

    grid->addWidget(row_label(QStringLiteral("Server SMTP:")), 1, 0);
    server_entry_ = entry(28, QStringLiteral("Server SMTP:"), email_page::SERVER);
    server_entry_->setText(DEFAULT_SMTP_SERVER);
    grid->addWidget(entry_cell(server_entry_), 1, 1);
    QLabel *port_label = label(QStringLiteral("Porta:"), helvetica(10));
    grid->addWidget(with_margins(port_label, QMargins(14, 0, 8, 0), Qt::AlignRight), 1, 2);
    port_entry_ = entry(7, QStringLiteral("Porta:"), email_page::PORT);
    port_entry_->setText(DEFAULT_SMTP_PORT);
    grid->addWidget(entry_cell(port_entry_), 1, 3);

    grid->addWidget(row_label(QStringLiteral("Protocollo:")), 2, 0);
    auto *radio_row = new QWidget;
    auto *radio_layout = new QHBoxLayout(radio_row);
    radio_layout->setContentsMargins(0, 0, 0, 0);
    radio_layout->setSpacing(20);
    auto *proto_group = new QButtonGroup(this);
    starttls_rb_ = proto_radio(QStringLiteral("STARTTLS  (porta 587 — Gmail, Outlook…)"),
                               email_page::STARTTLS);
    ssl_rb_ = proto_radio(QStringLiteral("SSL/TLS  (porta 465)"), email_page::SSL_TLS);
    for (auto [rb, proto] :
         {std::pair{starttls_rb_, PROTO_STARTTLS}, std::pair{ssl_rb_, PROTO_SSL}}) {
        proto_group->addButton(rb);
        radio_layout->addWidget(rb);
        // clicked, not toggled: a click on the button already chosen counts too.
        connect(rb, &QRadioButton::clicked, this,
                [this, proto = proto] { protocol_clicked(proto); });
    }
    radio_layout->addSpacing(20);
    grid->addWidget(radio_row, 2, 1, 1, 3, Qt::AlignLeft);
    set_protocol(protocol_);

    grid->addWidget(row_label(QStringLiteral("Email mittente:")), 3, 0);
    user_entry_ = entry(36, QStringLiteral("Email mittente:"), email_page::SENDER);
    grid->addWidget(entry_cell(user_entry_), 3, 1, 1, 3);

    grid->addWidget(row_label(QStringLiteral("Accesso:")), 4, 0);
    auto *login_row = new QWidget;
    auto *login_layout = new QHBoxLayout(login_row);
    login_layout->setContentsMargins(0, 0, 0, 0);
    login_layout->setSpacing(20);
    auto *login_group = new QButtonGroup(this);
    login_password_rb_ = proto_radio(QStringLiteral("Password"), email_page::LOGIN_PASSWORD);
    login_oauth_rb_ = proto_radio(QStringLiteral("OAuth 2.0  (Microsoft 365, Google…)"),
                                  email_page::LOGIN_OAUTH);
    login_password_rb_->setChecked(true);
    for (QRadioButton *rb : {login_password_rb_, login_oauth_rb_}) {
        login_group->addButton(rb);
        login_layout->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this] { login_chosen(); });
    }
    grid->addWidget(login_row, 4, 1, 1, 3, Qt::AlignLeft);

    QWidget *pass_label = row_label(QStringLiteral("Password:"));
    grid->addWidget(pass_label, 5, 0);
    pass_entry_ = entry(36, QStringLiteral("Password:"), email_page::PASSWORD);
    pass_entry_->setEchoMode(QLineEdit::Password);
    pass_entry_->setStyleSheet(QStringLiteral("lineedit-password-character: 9679;")); // "●"
    QWidget *pass_cell = entry_cell(pass_entry_);
    grid->addWidget(pass_cell, 5, 1, 1, 3);

    QLabel *app_password_note = label(QStringLiteral("⚠  Per Gmail usa una 'Password per le app', "
                                                     "non la password dell'account Google."),
                                      helvetica(8), BTN_ORANGE);
    grid->addWidget(app_password_note, 6, 1, 1, 3, Qt::AlignLeft);
    password_rows_ = {pass_label, pass_cell, app_password_note};

    oauth_box_ = build_oauth_box();
    grid->addWidget(oauth_box_, 7, 0, 1, 4, Qt::AlignLeft);

    grid->addWidget(row_label(QStringLiteral("Destinatario:")), 8, 0);
    to_entry_ = entry(36, QStringLiteral("Destinatario:"), email_page::RECIPIENT);
    grid->addWidget(entry_cell(to_entry_), 8, 1, 1, 3);

    auto *test_row = new QWidget;
    auto *test_layout = new QHBoxLayout(test_row);
    test_layout->setContentsMargins(0, 12, 0, 0);
    test_layout->setSpacing(14);
    test_status_lbl_ = status_label();
    test_status_lbl_->setObjectName(email_page::TEST_STATUS);
    test_layout->addWidget(test_status_lbl_);
    test_btn_ = button(QStringLiteral("⚡  Testa connessione SMTP"), QStringLiteral("#8e44ad"),
                       email_page::TEST_BUTTON);
    connect(test_btn_, &QPushButton::clicked, this, [this] { test_connection(); });
    test_layout->addWidget(test_btn_);
    grid->addWidget(test_row, 9, 0, 1, 4, Qt::AlignRight);

    inputs_ = {starttls_rb_,       ssl_rb_,         server_entry_,   port_entry_,
               user_entry_,        pass_entry_,     to_entry_,       test_btn_,
               login_password_rb_, login_oauth_rb_, provider_combo_, client_id_entry_,
               tenant_entry_,      secret_entry_,   auth_url_entry_, token_url_entry_,
               scope_entry_,       sign_in_btn_};
    show_login();
    connect(enabled_chk_, &QCheckBox::clicked, this, [this] { toggle_fields(); });
    page->addWidget(smtp_box);
    toggle_fields();

    // ---- settings file ----
    page->addSpacing(14);
    QGroupBox *cfg_box = titled_group(QStringLiteral("Salvataggio configurazione IMAP"));
    auto *cfg_layout = new QVBoxLayout(cfg_box);
    cfg_layout->setContentsMargins(16, 12, 16, 12);
    cfg_layout->setSpacing(0);
    save_note_lbl_ = label(oauth_chosen() ? OAUTH_NOTE : PASSWORD_NOTE, helvetica(9), NOTE_GREY);
    save_note_lbl_->setObjectName(email_page::SAVE_NOTE);
    save_note_lbl_->setWordWrap(true);
    save_note_lbl_->setFixedWidth(560);
    save_note_lbl_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // As tall as the longer of the two notes, so the buttons stay put.
    int note_height = 0;
    for (const QString &note : {PASSWORD_NOTE, OAUTH_NOTE}) {
        QLabel probe(note);
        probe.setFont(save_note_lbl_->font());
        probe.setWordWrap(true);
        note_height = std::max(note_height, probe.heightForWidth(560));
    }
    save_note_lbl_->setMinimumHeight(note_height);
    cfg_layout->addWidget(save_note_lbl_, 0, Qt::AlignLeft);
    cfg_layout->addSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    save_btn_ = button(QStringLiteral("💾  Salva configurazione"), BTN_GREEN,
                       email_page::SAVE_BUTTON);
    load_btn_ = button(QStringLiteral("📂  Carica configurazione"), C_INFO, email_page::LOAD_BUTTON);
    delete_btn_ = button(QStringLiteral("🗑  Elimina configurazione"), NOTE_GREY,
                         email_page::DELETE_BUTTON);
    buttons->addWidget(save_btn_);
    buttons->addSpacing(10);
    buttons->addWidget(load_btn_);
    buttons->addSpacing(14);
    buttons->addWidget(delete_btn_);
    buttons->addStretch(1);
    cfg_layout->addLayout(buttons);
    connect(save_btn_, &QPushButton::clicked, this, [this] { save_settings(); });
    connect(load_btn_, &QPushButton::clicked, this, [this] { load_settings(); });
    connect(delete_btn_, &QPushButton::clicked, this, [this] { delete_settings(); });

    cfg_layout->addSpacing(8);
    file_status_lbl_ = status_label(C_MUTED);
    file_status_lbl_->setObjectName(email_page::FILE_STATUS);
    cfg_layout->addWidget(file_status_lbl_, 0, Qt::AlignLeft);
    page->addWidget(cfg_box);
    page->addStretch(1);
}

// The OAuth 2.0 login's fields, under the choice of login: the provider,
// the registered application and the sign-in. Rows that a provider does not
// need are hidden.
QWidget *EmailSettingsPage::build_oauth_box()
{
    auto *box = new QWidget;
    box->setObjectName(email_page::OAUTH_BOX);
    // Captions and fields straight in the grid, with the spacing of the
    // SMTP grid's rows: a caption must be its field's sibling to name it to
    // screen readers (a list box's own name is its current item).
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 6, 0, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    int row = 0;
    const auto add_row = [&](const QString &caption, QWidget *field) {
        QLabel *l = label(caption, helvetica(10));
        l->setFixedWidth(char_width(l->font(), 20));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(field);
        grid->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
        return QList<QWidget *>{l, field};
    };

    provider_combo_ = new QComboBox;
    provider_combo_->setObjectName(email_page::OAUTH_PROVIDER);
    provider_combo_->setFont(helvetica(10));
    provider_combo_->addItem(QStringLiteral("Microsoft 365"), OAUTH_MICROSOFT);
    provider_combo_->addItem(QStringLiteral("Google"), OAUTH_GOOGLE);
    provider_combo_->addItem(QStringLiteral("Altro"), OAUTH_OTHER);
    provider_combo_->setAccessibleName(QStringLiteral("Provider:"));
    add_row(QStringLiteral("Provider:"), provider_combo_);
    connect(provider_combo_, &QComboBox::activated, this, [this] { provider_chosen(); });

    client_id_entry_ = entry(36, QStringLiteral("Client ID:"), email_page::OAUTH_CLIENT_ID);
    add_row(QStringLiteral("Client ID:"), client_id_entry_);
    tenant_entry_ = entry(36, QStringLiteral("Tenant:"), email_page::OAUTH_TENANT);
    tenant_entry_->setText(DEFAULT_TENANT);
    tenant_row_ = add_row(QStringLiteral("Tenant:"), tenant_entry_);
    secret_entry_ = entry(36, QStringLiteral("Client secret:"), email_page::OAUTH_SECRET);
    secret_entry_->setEchoMode(QLineEdit::Password);
    secret_entry_->setStyleSheet(QStringLiteral("lineedit-password-character: 9679;"));
    secret_row_ = add_row(QStringLiteral("Client secret:"), secret_entry_);
    auth_url_entry_ = entry(36, QStringLiteral("URL di autorizzazione:"),
                            email_page::OAUTH_AUTH_URL);
    token_url_entry_ = entry(36, QStringLiteral("URL dei token:"), email_page::OAUTH_TOKEN_URL);
    scope_entry_ = entry(36, QStringLiteral("Scope:"), email_page::OAUTH_SCOPE);
    // One statement each: as operands of one expression they could be
    // called in any order, and the rows would follow it.
    other_rows_ = add_row(QStringLiteral("URL di autorizzazione:"), auth_url_entry_);
    other_rows_ += add_row(QStringLiteral("URL dei token:"), token_url_entry_);
    other_rows_ += add_row(QStringLiteral("Scope:"), scope_entry_);
    // The sign-in was made for this application: another one needs its own.
    for (QLineEdit *e : {client_id_entry_, tenant_entry_, secret_entry_, auth_url_entry_,
                         token_url_entry_, scope_entry_})
        connect(e, &QLineEdit::textEdited, this, [this] { forget_sign_in(); });

    auto *sign_in_row = new QWidget;
    auto *sign_in_layout = new QHBoxLayout(sign_in_row);
    sign_in_layout->setContentsMargins(0, 0, 0, 0);
    sign_in_layout->setSpacing(14);
    sign_in_btn_ = button(SIGN_IN_CAPTION, C_INFO, email_page::SIGN_IN_BUTTON);
    connect(sign_in_btn_, &QPushButton::clicked, this, [this] { sign_in(); });
    sign_in_layout->addWidget(sign_in_btn_);
    sign_in_status_lbl_ = status_label(C_MUTED);
    sign_in_status_lbl_->setObjectName(email_page::SIGN_IN_STATUS);
    sign_in_layout->addWidget(sign_in_status_lbl_);
    grid->addWidget(sign_in_row, row, 1, Qt::AlignLeft);
    ++row;

    // The provider's page, to open by hand when no browser could be opened:
    // selectable, and copied with the button.
    address_row_ = new QWidget;
    auto *address_layout = new QHBoxLayout(address_row_);
    address_layout->setContentsMargins(0, 0, 0, 0);
    address_layout->setSpacing(14);
    address_entry_ = entry(36, QStringLiteral("Indirizzo di accesso"), email_page::SIGN_IN_ADDRESS);
    address_entry_->setReadOnly(true);
    address_layout->addWidget(address_entry_);
    copy_address_btn_ = button(QStringLiteral("📋  Copia indirizzo"), C_INFO,
                               email_page::COPY_ADDRESS);
    connect(copy_address_btn_, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(address_entry_->text());
        show_status(sign_in_status_lbl_,
                    QStringLiteral("Indirizzo copiato: aprilo in un browser e completa lì "
                                   "l'accesso."),
                    C_WARN);
    });
    address_layout->addWidget(copy_address_btn_);
    address_row_->setVisible(false);
    grid->addWidget(address_row_, row, 1, Qt::AlignLeft);

    return box;
}

// ---- the login ----

// The sign-in button also gives up a sign-in under way; a screen reader
// reads what it does now.
void EmailSettingsPage::set_sign_in_caption(const QString &text)
{
    sign_in_btn_->setText(text);
    sign_in_btn_->setAccessibleName(caption_words(text));
}

bool EmailSettingsPage::oauth_chosen() const { return login_oauth_rb_->isChecked(); }

void EmailSettingsPage::login_chosen()
{
    // Turning to OAuth fills in the provider's server, as choosing the
    // provider does.
    if (oauth_chosen() && !oauth_shown_)
        fill_provider_server();
    show_login();
}

void EmailSettingsPage::show_login()
{
    const bool oauth = oauth_chosen();
    oauth_shown_ = oauth;
    if (save_note_lbl_)
        save_note_lbl_->setText(oauth ? OAUTH_NOTE : PASSWORD_NOTE);
    for (QWidget *w : std::as_const(password_rows_))
        w->setVisible(!oauth);
    oauth_box_->setVisible(oauth);
    const QString provider = provider_combo_->currentData().toString();
    for (QWidget *w : std::as_const(tenant_row_))
        w->setVisible(provider == OAUTH_MICROSOFT);
    for (QWidget *w : std::as_const(secret_row_))
        w->setVisible(provider != OAUTH_MICROSOFT);
    for (QWidget *w : std::as_const(other_rows_))
        w->setVisible(provider == OAUTH_OTHER);
    show_sign_in_state();
}

void EmailSettingsPage::provider_chosen()
{
    forget_sign_in();
    fill_provider_server();
    show_login();
}

void EmailSettingsPage::fill_provider_server()
{
    const std::optional<SmtpServerFill> fill = server_for_provider(
        provider_combo_->currentData().toString(), server_entry_->text());
    if (!fill)
        return;
    server_entry_->setText(fill->server);
    port_entry_->setText(fill->port);
    set_protocol(fill->protocol);
}

void EmailSettingsPage::forget_sign_in()
{
    if (sign_in_flow_)
        sign_in_flow_->cancel();
    hide_sign_in_address();
    account_.forget_sign_in();
    show_sign_in_state();
}

void EmailSettingsPage::show_sign_in_state()
{
    if (sign_in_flow_ && sign_in_flow_->running())
        return; // the line says so already
    set_sign_in_caption(SIGN_IN_CAPTION);
    if (!signed_in()) {
        show_status(sign_in_status_lbl_, QStringLiteral("Accesso non eseguito."), C_MUTED);
        return;
    }
    const QString &who = account_.sign_in().account;
    show_status(sign_in_status_lbl_,
                who.isEmpty() ? QStringLiteral("✔  Accesso eseguito")
                              : QStringLiteral("✔  Accesso eseguito come ") + who,
                C_OK);
}

OAuthLogin EmailSettingsPage::oauth_login() const
{
    OAuthLogin login;
    login.provider = provider_combo_->currentData().toString();
    login.client_id = client_id_entry_->text().trimmed();
    login.client_secret = secret_entry_->text(); // exactly as typed
    login.tenant = tenant_entry_->text().trimmed();
    login.auth_url = auth_url_entry_->text().trimmed();
    login.token_url = token_url_entry_->text().trimmed();
    login.scope = scope_entry_->text().trimmed();
    return login; // the refresh token is the account's
}

void EmailSettingsPage::sign_in()
{
    ready();
    if (sign_in_flow_ && sign_in_flow_->running()) { // the button gives up then
        sign_in_flow_->cancel();
        hide_sign_in_address();
        show_status(sign_in_status_lbl_, QStringLiteral("Accesso annullato."), C_MUTED);
        set_sign_in_caption(SIGN_IN_CAPTION);
        return;
    }
    delete sign_in_flow_;
    hide_sign_in_address();
    BrowserSignInSeams seams = seams_.sign_in;
    if (seams.trusted_cas.isEmpty())
        seams.trusted_cas = account_.smtp_trusted_cas();
    if (!seams.open_browser)
        seams.open_browser = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    sign_in_flow_ = new BrowserSignIn(oauth_login(), seams, this);
    connect(sign_in_flow_, &BrowserSignIn::signed_in, this, &EmailSettingsPage::signed_in_as);
    connect(sign_in_flow_, &BrowserSignIn::failed, this, &EmailSettingsPage::sign_in_failed);
    connect(sign_in_flow_, &BrowserSignIn::browser_not_opened, this,
            &EmailSettingsPage::show_sign_in_address);
    show_status(sign_in_status_lbl_,
                QStringLiteral("Accesso in corso nel browser\u2026 completalo lì."), C_WARN);
    set_sign_in_caption(QStringLiteral("✖  Annulla accesso"));
    sign_in_flow_->start();
}

void EmailSettingsPage::signed_in_as(const SignInResult &r)
{
    hide_sign_in_address();
    account_.signed_in_as(SignIn{r.refresh_token, r.account});
    show_sign_in_state();
}

void EmailSettingsPage::sign_in_failed(const QString &why)
{
    // A failed sign-in keeps nothing: an earlier one is gone too, as the
    // user asked for a new one.
    hide_sign_in_address();
    account_.forget_sign_in();
    set_sign_in_caption(SIGN_IN_CAPTION);
    show_status(sign_in_status_lbl_, QStringLiteral("✖  ") + why, C_ERR);
}

void EmailSettingsPage::show_sign_in_address(const QUrl &address)
{
    address_entry_->setText(address.toString(QUrl::FullyEncoded));
    address_entry_->setCursorPosition(0);
    address_row_->setVisible(true);
    show_status(sign_in_status_lbl_,
                QStringLiteral("Impossibile aprire il browser di sistema: apri l'indirizzo qui "
                               "sotto in un browser."),
                C_WARN);
}

void EmailSettingsPage::hide_sign_in_address()
{
    if (!address_row_)
        return;
    address_row_->setVisible(false);
    address_entry_->clear();
}

void EmailSettingsPage::show_sign_in_refused()
{
    show_status(sign_in_status_lbl_, QStringLiteral("✖  ") + OAUTH_EXPIRED, C_ERR);
}

// ---- the form ----

void EmailSettingsPage::toggle_fields()
{
    const bool on = email_enabled();
    for (QWidget *w : std::as_const(inputs_))
        w->setEnabled(on);
}

void EmailSettingsPage::set_locked(bool locked)
{
    ready();
    if (!locked) {
        toggle_fields();
        return;
    }
    for (QWidget *w : std::as_const(inputs_))
        w->setEnabled(false);
}

void EmailSettingsPage::protocol_clicked(const QString &protocol)
{
    protocol_ = protocol;
    port_entry_->setText(protocol_ == PROTO_STARTTLS ? DEFAULT_SMTP_PORT : DEFAULT_SMTPS_PORT);
}

void EmailSettingsPage::set_protocol(const QString &protocol)
{
    ready();
    protocol_ = protocol;
    // An unknown protocol (from a hand-edited file) selects neither button;
    // an exclusive group would not let both go, so lift that for a moment.
    QButtonGroup *group = starttls_rb_->group();
    group->setExclusive(false);
    starttls_rb_->setChecked(protocol == PROTO_STARTTLS);
    ssl_rb_->setChecked(protocol == PROTO_SSL);
    group->setExclusive(true);
}

bool EmailSettingsPage::email_enabled() const { return enabled_chk_->isChecked(); }

EmailForm EmailSettingsPage::form() const
{
    EmailForm f;
    f.enabled = email_enabled();
    f.server = server_entry_->text().trimmed();
    f.port = port_entry_->text().trimmed();
    f.protocol = protocol_;
    f.sender = user_entry_->text().trimmed();
    f.password = pass_entry_->text(); // exactly as typed
    f.recipient = to_entry_->text().trimmed();
    f.oauth = oauth_chosen();
    f.login = oauth_login();
    return f;
}

SmtpSettings EmailSettingsPage::settings() const { return account_.smtp_settings(form()); }

std::optional<SmtpSettings> EmailSettingsPage::result_email() const
{
    if (!email_enabled())
        return std::nullopt;
    return settings();
}

bool EmailSettingsPage::check_before_run()
{
    ready();
    if (!email_enabled())
        return true;
    const std::pair<QString, QString> required[] = {
        {server_entry_->text(), QStringLiteral("server SMTP")},
        {user_entry_->text(), QStringLiteral("email mittente")},
        {to_entry_->text(), QStringLiteral("email destinatario")},
    };
    for (const auto &[value, word] : required) {
        if (value.trimmed().isEmpty()) {
            seams_.dialogs->error_box(QStringLiteral("Errore Email"),
                                      QStringLiteral("Inserire il %1.").arg(word));
            return false;
        }
    }
    if (oauth_chosen()) {
        if (signed_in())
            return true;
        seams_.dialogs->error_box(QStringLiteral("Errore Email"), OAUTH_SIGN_IN_FIRST);
        return false;
    }
    if (pass_entry_->text().isEmpty()) { // blanks are a password like any other
        seams_.dialogs->error_box(QStringLiteral("Errore Email"),
                                  QStringLiteral("Inserire la password."));
        return false;
    }
    return true;
}

// ---- the connection test ----

void EmailSettingsPage::test_connection()
{
    ready();
    test_status_lbl_->setText(QStringLiteral("Connessione in corso\u2026"));
    set_colors(test_status_lbl_, C_WARN);
    test_btn_->setEnabled(false);
    account_.test_connection(form());
}

void EmailSettingsPage::show_test_result(const AccountNote &outcome)
{
    if (!built_)
        return;
    show_note(test_status_lbl_, outcome);
    test_btn_->setEnabled(true);
}

// ---- the settings file ----

void EmailSettingsPage::save_settings()
{
    ready();
    show_note(file_status_lbl_, account_.save(form()));
}

void EmailSettingsPage::load_settings()
{
    if (!built_) { // ready() builds the page, then loads the file
        ready();
        return;
    }
    AccountNote note;
    const std::optional<EmailForm> loaded = account_.load(note);
    if (loaded)
        show_form(*loaded);
    show_note(file_status_lbl_, note);
    if (loaded)
        toggle_fields();
}

void EmailSettingsPage::show_form(const EmailForm &f)
{
    // The protocol is set without the port a click would choose, so the
    // port stays as stored.
    server_entry_->setText(f.server);
    port_entry_->setText(f.port);
    set_protocol(f.protocol);
    user_entry_->setText(f.sender);
    to_entry_->setText(f.recipient);
    enabled_chk_->setChecked(f.enabled);
    if (f.password) // a file without one leaves the field as it is
        pass_entry_->setText(*f.password);
    // The OAuth login as saved, with the account's sign-in.
    if (sign_in_flow_)
        sign_in_flow_->cancel();
    (f.oauth ? login_oauth_rb_ : login_password_rb_)->setChecked(true);
    provider_combo_->setCurrentIndex(provider_combo_->findData(f.login.provider));
    client_id_entry_->setText(f.login.client_id);
    secret_entry_->setText(f.login.client_secret);
    tenant_entry_->setText(f.login.tenant);
    auth_url_entry_->setText(f.login.auth_url);
    token_url_entry_->setText(f.login.token_url);
    scope_entry_->setText(f.login.scope);
    show_login();
}

void EmailSettingsPage::delete_settings()
{
    ready();
    if (account_.has_file()
        && !seams_.dialogs->yes_no_box(QStringLiteral("Elimina configurazione"),
                                       QStringLiteral("Eliminare la configurazione IMAP salvata?")))
        return;
    const bool was_signed_in = signed_in();
    const AccountNote note = account_.remove_file();
    // The sign-in lived in that file: it went with it.
    if (was_signed_in && !signed_in())
        forget_sign_in();
    show_note(file_status_lbl_, note);
}

} // namespace orvalis
