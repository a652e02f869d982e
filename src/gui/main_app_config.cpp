// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file: save, load and delete the e-mail settings.
#include "gui/main_app.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

#include <variant>

#include "core/common/atomic_file.h"
#include "core/common/palette.h"
#include "core/common/text_format.h"
#include "core/monitor/probe.h"
#include "core/settings/config_location.h"
#include "core/settings/scramble.h"
#include "core/settings/settings_codec.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

// Fixes the program's directory and the settings path on first use (the
// constructor's load), so every later operation uses the same path.
void settle_config_path(MainApp &app)
{
    if (!app.CONFIG_FILE.isEmpty())
        return;
    app._BASE_DIR = QCoreApplication::applicationDirPath();
    if (!app.seams().config_file.isEmpty()) {
        app.CONFIG_FILE = app.seams().config_file;
        return;
    }
    const ConfigChoice choice = choose_config_file(
        config_places(app._BASE_DIR,
                      QStandardPaths::writableLocation(user_config_location(probe_system_name()))));
    app.CONFIG_FILE = choice.file;
    app.CONFIG_IN_USER_DIR = choice.in_user_dir;
}

} // namespace

void MainApp::_save_config()
{
    settle_config_path(*this);
    EmailSettings s;
    const SmtpSettings form = smtp_settings();
    s.smtp_server = form.server;
    s.smtp_port = form.port;
    s.smtp_proto = form.protocol;
    s.smtp_user = form.sender;
    s.smtp_pass_enc = form.password.isEmpty() ? QString() : _encrypt(form.password);
    s.smtp_to = form.recipient;
    s.email_enabled = email_enabled_var();
    s.saved_at = full_stamp(now());

    // The user's configuration folder is made on the first save, private.
    // The file is written beside the old one and moved over it, readable by
    // the owner only.
    QString error;
    if (CONFIG_IN_USER_DIR)
        error = make_private_dir(QFileInfo(CONFIG_FILE).path());
    if (error.isEmpty())
        error = write_file_atomically(CONFIG_FILE, write_settings_json(s), true);
    if (!error.isEmpty()) {
        show_status(_cfg_status_lbl, QStringLiteral("✖  Errore salvataggio: ") + error, C_ERR);
        return;
    }
    show_status(
        _cfg_status_lbl,
        QStringLiteral("✔  Configurazione salvata il %1  (password cifrata)").arg(s.saved_at),
        C_OK);
}

void MainApp::_load_config()
{
    settle_config_path(*this);
    if (!QFileInfo::exists(CONFIG_FILE)) {
        show_status(_cfg_status_lbl, QStringLiteral("Nessuna configurazione salvata."), C_MUTED);
        return;
    }
    const auto read = read_settings_file(CONFIG_FILE);
    if (const auto *failure = std::get_if<SettingsError>(&read)) {
        show_status(_cfg_status_lbl,
                    QStringLiteral("✖  Errore caricamento: ") + failure->description, C_ERR);
        return;
    }

    // The whole file was checked: apply it. The protocol is set without
    // _proto_changed, so the port stays as stored.
    const EmailSettings &s = std::get<EmailSettings>(read);
    smtp_server_entry->setText(s.smtp_server);
    smtp_port_entry->setText(s.smtp_port);
    set_smtp_proto(s.smtp_proto);
    smtp_user_entry->setText(s.smtp_user);
    smtp_to_entry->setText(s.smtp_to);
    email_enabled_chk->setChecked(s.email_enabled);
    if (!s.smtp_pass_enc.isEmpty()) {
        // Written on another machine or account: no password, and no message.
        smtp_pass_entry->setText(_decrypt(s.smtp_pass_enc).value_or(QString()));
    }
    show_status(_cfg_status_lbl,
                QStringLiteral("✔  Configurazione caricata (salvata il %1)").arg(s.saved_at), C_OK);
    _toggle_email_fields();
}

void MainApp::_delete_config()
{
    settle_config_path(*this);
    if (!QFileInfo::exists(CONFIG_FILE)) {
        show_status(_cfg_status_lbl, QStringLiteral("Nessuna configurazione da eliminare."),
                    C_MUTED);
        return;
    }
    if (!dialogs().yes_no_box(QStringLiteral("Elimina configurazione"),
                              QStringLiteral("Eliminare la configurazione IMAP salvata?")))
        return;
    QFile file(CONFIG_FILE);
    if (!file.remove()) {
        show_status(_cfg_status_lbl, QStringLiteral("✖  Errore: ") + file.errorString(), C_ERR);
        return;
    }
    show_status(_cfg_status_lbl, QStringLiteral("✔  Configurazione eliminata."), C_WARN);
}

} // namespace orvalis
