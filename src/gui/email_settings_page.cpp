// SPDX-License-Identifier: GPL-3.0-or-later

// The e-mail settings tab: SMTP fields, connection test button and the
// settings file buttons. The connection test copies the fields on the UI
// thread, a detached thread does the network work (email_delivery), and its
// outcome comes back as closures through the UI channel.
#include "gui/email_settings_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <thread>
#include <utility>
#include <variant>

#include "core/common/atomic_file.h"
#include "core/common/palette.h"
#include "core/common/text_format.h"
#include "core/monitor/probe.h"
#include "core/report/email_delivery.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

QLabel *label(const QString &text, const QFont &font, const QString &color = {})
{
    return make_label(text, font, color, {}, nullptr);
}

QPushButton *button(const QString &text, const QString &background, const QString &name)
{
    auto *b = new QPushButton(text);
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

// Runs `body` on a detached thread, which never keeps the process alive and
// touches no widget: what it shows comes back through the UI channel.
void start_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

} // namespace

ConfigChoice program_config_file()
{
    return choose_config_file(
        config_places(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(user_config_location(probe_system_name()))));
}

EmailSettingsPage::EmailSettingsPage(EmailPageSeams seams, QWidget *parent)
    : QWidget(parent), seams_(std::move(seams))
{
    set_colors(this, {}, BG);
    build();
}

void EmailSettingsPage::build()
{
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

    grid->addWidget(row_label(QStringLiteral("Password:")), 4, 0);
    pass_entry_ = entry(36, QStringLiteral("Password:"), email_page::PASSWORD);
    pass_entry_->setEchoMode(QLineEdit::Password);
    pass_entry_->setStyleSheet(QStringLiteral("lineedit-password-character: 9679;")); // "●"
    grid->addWidget(entry_cell(pass_entry_), 4, 1, 1, 3);

    grid->addWidget(label(QStringLiteral("⚠  Per Gmail usa una 'Password per le app', "
                                         "non la password dell'account Google."),
                          helvetica(8), BTN_ORANGE),
                    5, 1, 1, 3, Qt::AlignLeft);

    grid->addWidget(row_label(QStringLiteral("Destinatario:")), 6, 0);
    to_entry_ = entry(36, QStringLiteral("Destinatario:"), email_page::RECIPIENT);
    grid->addWidget(entry_cell(to_entry_), 6, 1, 1, 3);

    auto *test_row = new QWidget;
    auto *test_layout = new QHBoxLayout(test_row);
    test_layout->setContentsMargins(0, 12, 0, 0);
    test_layout->setSpacing(14);
    test_status_lbl_ = label(QString(), helvetica(9, false, true));
    test_status_lbl_->setObjectName(email_page::TEST_STATUS);
    test_layout->addWidget(test_status_lbl_);
    test_btn_ = button(QStringLiteral("⚡  Testa connessione SMTP"), QStringLiteral("#8e44ad"),
                       email_page::TEST_BUTTON);
    connect(test_btn_, &QPushButton::clicked, this, [this] { test_connection(); });
    test_layout->addWidget(test_btn_);
    grid->addWidget(test_row, 7, 0, 1, 4, Qt::AlignRight);

    inputs_ = {starttls_rb_, ssl_rb_,     server_entry_, port_entry_,
               user_entry_,  pass_entry_, to_entry_,     test_btn_};
    connect(enabled_chk_, &QCheckBox::clicked, this, [this] { toggle_fields(); });
    page->addWidget(smtp_box);
    toggle_fields();

    // ---- settings file ----
    page->addSpacing(14);
    QGroupBox *cfg_box = titled_group(QStringLiteral("Salvataggio configurazione IMAP"));
    auto *cfg_layout = new QVBoxLayout(cfg_box);
    cfg_layout->setContentsMargins(16, 12, 16, 12);
    cfg_layout->setSpacing(0);
    QLabel *info = label(QStringLiteral("La password viene cifrata con una chiave derivata "
                                        "da questa macchina e non è leggibile su altri "
                                        "computer."),
                         helvetica(9), NOTE_GREY);
    info->setWordWrap(true);
    info->setFixedWidth(560);
    info->setMinimumHeight(info->heightForWidth(560));
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cfg_layout->addWidget(info, 0, Qt::AlignLeft);
    cfg_layout->addSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    save_btn_ = button(QStringLiteral("💾  Salva configurazione"), BTN_GREEN,
                       email_page::SAVE_BUTTON);
    load_btn_ = button(QStringLiteral("📂  Carica configurazione"), C_INFO, email_page::LOAD_BUTTON);
    delete_btn_ = button(QStringLiteral("🗑  Elimina configurazione"), NOTE_GREY,
                         email_page::DELETE_BUTTON);
    equal_heights({save_btn_, load_btn_, delete_btn_});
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
    file_status_lbl_ = label(QString(), helvetica(9, false, true), C_MUTED);
    file_status_lbl_->setObjectName(email_page::FILE_STATUS);
    cfg_layout->addWidget(file_status_lbl_, 0, Qt::AlignLeft);
    page->addWidget(cfg_box);
    page->addStretch(1);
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

SmtpSettings EmailSettingsPage::settings() const
{
    SmtpSettings s;
    s.server = server_entry_->text().trimmed();
    s.port = port_entry_->text().trimmed();
    s.protocol = protocol_;
    s.sender = user_entry_->text().trimmed();
    s.password = pass_entry_->text(); // exactly as typed
    s.recipient = to_entry_->text().trimmed();
    s.trusted_cas = seams_.smtp_trusted_cas;
    s.timeout_ms = seams_.smtp_timeout_ms.value_or(DEFAULT_SMTP_TIMEOUT_MS);
    return s;
}

std::optional<SmtpSettings> EmailSettingsPage::result_email() const
{
    if (!email_enabled())
        return std::nullopt;
    return settings();
}

bool EmailSettingsPage::check_before_run()
{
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
    test_status_lbl_->setText(QStringLiteral("Connessione in corso\u2026"));
    set_colors(test_status_lbl_, C_WARN);
    test_btn_->setEnabled(false);
    const SmtpSettings s = settings();
    // The thread holds the page only by a guarded pointer, and uses it only
    // in the closures it posts, which run on the UI thread.
    start_thread([page = QPointer<EmailSettingsPage>(this), ui = seams_.ui, s] {
        const std::optional<QString> failure = test_smtp_connection(s);
        const QString text = failure ? QStringLiteral("\u2716  ") + *failure
                                     : QStringLiteral("\u2714  Connessione riuscita");
        const QString color = failure ? C_ERR : C_OK;
        ui->post([page, text, color] {
            if (page)
                page->show_test_result(text, color);
        });
    });
}

void EmailSettingsPage::show_test_result(const QString &text, const QString &color)
{
    test_status_lbl_->setText(text);
    set_colors(test_status_lbl_, color);
    test_btn_->setEnabled(true);
}

// ---- the settings file ----

QDateTime EmailSettingsPage::now() const
{
    return seams_.now ? seams_.now() : QDateTime::currentDateTime();
}

void EmailSettingsPage::save_settings()
{
    EmailSettings s;
    const SmtpSettings form = settings();
    s.smtp_server = form.server;
    s.smtp_port = form.port;
    s.smtp_proto = form.protocol;
    s.smtp_user = form.sender;
    s.smtp_pass_enc = form.password.isEmpty() ? QString() : _encrypt(form.password);
    s.smtp_to = form.recipient;
    s.email_enabled = email_enabled();
    s.saved_at = full_stamp(now());

    // The user's configuration folder is made on the first save, private.
    // The file is written beside the old one and moved over it, readable by
    // the owner only.
    const QString &file = seams_.config.file;
    QString error;
    if (seams_.config.in_user_dir)
        error = make_private_dir(QFileInfo(file).path());
    if (error.isEmpty())
        error = write_file_atomically(file, write_settings_json(s), true);
    if (!error.isEmpty()) {
        show_status(file_status_lbl_, QStringLiteral("✖  Errore salvataggio: ") + error, C_ERR);
        return;
    }
    show_status(
        file_status_lbl_,
        QStringLiteral("✔  Configurazione salvata il %1  (password cifrata)").arg(s.saved_at),
        C_OK);
}

void EmailSettingsPage::load_settings()
{
    const QString &file = seams_.config.file;
    if (!QFileInfo::exists(file)) {
        show_status(file_status_lbl_, QStringLiteral("Nessuna configurazione salvata."), C_MUTED);
        return;
    }
    const auto read = read_settings_file(file);
    if (const auto *failure = std::get_if<SettingsError>(&read)) {
        show_status(file_status_lbl_,
                    QStringLiteral("✖  Errore caricamento: ") + failure->description, C_ERR);
        return;
    }

    // The whole file was checked: apply it. The protocol is set without
    // the port a click would choose, so the port stays as stored.
    const EmailSettings &s = std::get<EmailSettings>(read);
    server_entry_->setText(s.smtp_server);
    port_entry_->setText(s.smtp_port);
    set_protocol(s.smtp_proto);
    user_entry_->setText(s.smtp_user);
    to_entry_->setText(s.smtp_to);
    enabled_chk_->setChecked(s.email_enabled);
    if (!s.smtp_pass_enc.isEmpty()) {
        // Written on another machine or account: no password, and no message.
        pass_entry_->setText(_decrypt(s.smtp_pass_enc).value_or(QString()));
    }
    show_status(file_status_lbl_,
                QStringLiteral("✔  Configurazione caricata (salvata il %1)").arg(s.saved_at), C_OK);
    toggle_fields();
}

void EmailSettingsPage::delete_settings()
{
    const QString &file = seams_.config.file;
    if (!QFileInfo::exists(file)) {
        show_status(file_status_lbl_, QStringLiteral("Nessuna configurazione da eliminare."),
                    C_MUTED);
        return;
    }
    if (!seams_.dialogs->yes_no_box(QStringLiteral("Elimina configurazione"),
                                    QStringLiteral("Eliminare la configurazione IMAP salvata?")))
        return;
    QFile f(file);
    if (!f.remove()) {
        show_status(file_status_lbl_, QStringLiteral("✖  Errore: ") + f.errorString(), C_ERR);
        return;
    }
    show_status(file_status_lbl_, QStringLiteral("✔  Configurazione eliminata."), C_WARN);
}

} // namespace orvalis
