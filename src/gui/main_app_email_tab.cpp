// SPDX-License-Identifier: GPL-3.0-or-later

// The e-mail settings tab: SMTP fields, connection test button and the
// settings file buttons.
#include "gui/main_app.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/palette.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

// Builds the page of SMTP settings and gives its values to the rest of the window.
// _build_tab_email makes the widgets and keeps them in members; the getters at the end read those
// members and return false or an empty string while a widget does not exist. The protocol is held
// in smtp_proto_ rather than read from the radio buttons, and set_smtp_proto brings the two
// together. The checkbox governs every widget listed in _email_inputs, so that list must be
// complete before _toggle_email_fields first runs.
QLabel *label(const QString &text, const QFont &font, const QString &color = {})
{
    // No parent yet: the layout that receives the label gives it one, and with it an owner.
    return make_label(text, font, color, {}, nullptr);
}

QPushButton *button(const QString &text, const QString &background)
{
    auto *b = new QPushButton(text);
    style_button(b, background, 9, 12, 6);
    return b;
}

// Row label of the SMTP grid: 20 characters wide, text to the right.
QWidget *row_label(const QString &text)
{
    QLabel *l = label(text, helvetica(10));
    // The width is measured in the label's own font, so the font has to be set before this.
    l->setFixedWidth(char_width(l->font(), 20));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return with_margins(l, QMargins(0, 6, 8, 6), Qt::AlignRight);
}

// Uses the same 6 pixels above and below as row_label, so that a caption and its entry line up in
// their grid row.
QWidget *entry_cell(QLineEdit *e) { return with_margins(e, QMargins(0, 6, 0, 6), Qt::AlignLeft); }

QRadioButton *proto_radio(const QString &text)
{
    auto *rb = new QRadioButton(text);
    rb->setFont(helvetica(10));
    rb->setAccessibleName(text);
    return rb;
}

} // namespace

void MainApp::_build_tab_email()
{
    if (!tab2) { // the window makes the page; stand alone without it
        tab2 = new QWidget(root);
        set_colors(tab2, {}, BG);
    }

    // The page scrolls when the window is made smaller than its content, so
    // the tab never holds the window above its minimum size.
    auto *area = new QWidget;
    set_colors(area, {}, BG);
    auto *page = new QVBoxLayout(area);
    page->setContentsMargins(24, 20, 24, 20);
    page->setSpacing(0);
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport and grows when sections are added later;
    // without this it would keep its own size.
    scroller->setWidgetResizable(true);
    scroller->setWidget(area);
    // A widget holds one layout only, so a page that already has one keeps it and the scroller is
    // added to that.
    if (!tab2->layout()) {
        auto *outer = new QVBoxLayout(tab2);
        outer->setContentsMargins(0, 0, 0, 0);
    }
    tab2->layout()->addWidget(scroller);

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
    // The grid has a host widget of its own, held at the top left, so its columns keep their
    // natural width instead of spreading over the whole group box.
    smtp_layout->addWidget(grid_host, 0, Qt::AlignLeft | Qt::AlignTop);

    email_enabled_chk = new QCheckBox(
        QStringLiteral("Invia email automaticamente al termine del test"));
    email_enabled_chk->setFont(helvetica(10, true));
    set_colors(email_enabled_chk, HDR_BG);
    email_enabled_chk->setAccessibleName(email_enabled_chk->text());
    grid->addWidget(with_margins(email_enabled_chk, QMargins(0, 0, 0, 14)), 0, 0, 1, 4);

    grid->addWidget(row_label(QStringLiteral("Server SMTP:")), 1, 0);
    smtp_server_entry = text_entry({}, 28, QStringLiteral("Server SMTP:"));
    // The defaults are real text, not placeholders, so the getters return them until the user or
    // _load_config replaces them.
    smtp_server_entry->setText(DEFAULT_SMTP_SERVER);
    grid->addWidget(entry_cell(smtp_server_entry), 1, 1);
    QLabel *port_label = label(QStringLiteral("Porta:"), helvetica(10));
    grid->addWidget(with_margins(port_label, QMargins(14, 0, 8, 0), Qt::AlignRight), 1, 2);
    smtp_port_entry = text_entry({}, 7, QStringLiteral("Porta:"));
    smtp_port_entry->setText(DEFAULT_SMTP_PORT);
    grid->addWidget(entry_cell(smtp_port_entry), 1, 3);

    grid->addWidget(row_label(QStringLiteral("Protocollo:")), 2, 0);
    auto *radio_row = new QWidget;
    auto *radio_layout = new QHBoxLayout(radio_row);
    radio_layout->setContentsMargins(0, 0, 0, 0);
    radio_layout->setSpacing(20);
    // A button group is exclusive from the start, so choosing one protocol releases the other. It
    // belongs to tab2 and is deleted with it.
    auto *proto_group = new QButtonGroup(tab2);
    proto_starttls_rb = proto_radio(QStringLiteral("STARTTLS  (porta 587 — Gmail, Outlook…)"));
    _email_inputs.append(proto_starttls_rb);
    proto_ssl_rb = proto_radio(QStringLiteral("SSL/TLS  (porta 465)"));
    _email_inputs.append(proto_ssl_rb);
    for (auto [rb, proto] :
         {std::pair{proto_starttls_rb, PROTO_STARTTLS}, std::pair{proto_ssl_rb, PROTO_SSL}}) {
        proto_group->addButton(rb);
        radio_layout->addWidget(rb);
        // clicked, not toggled: a click on the button already chosen counts too.
        connect(rb, &QRadioButton::clicked, this, [this, proto = proto] {
            // The member is set first because _proto_changed reads it to pick the port. A click on
            // the SSL button thus stores PROTO_SSL and then puts DEFAULT_SMTPS_PORT in the port
            // field, replacing a port typed by hand.
            smtp_proto_ = proto;
            _proto_changed();
        });
    }
    radio_layout->addSpacing(20);
    grid->addWidget(radio_row, 2, 1, 1, 3, Qt::AlignLeft);
    // Shows the protocol already held in the member. Checking a button from code emits no clicked
    // signal, so the port entry keeps its text.
    set_smtp_proto(smtp_proto_);

    grid->addWidget(row_label(QStringLiteral("Email mittente:")), 3, 0);
    smtp_user_entry = text_entry({}, 36, QStringLiteral("Email mittente:"));
    grid->addWidget(entry_cell(smtp_user_entry), 3, 1, 1, 3);

    grid->addWidget(row_label(QStringLiteral("Password:")), 4, 0);
    smtp_pass_entry = text_entry({}, 36, QStringLiteral("Password:"));
    smtp_pass_entry->setEchoMode(QLineEdit::Password);
    smtp_pass_entry->setStyleSheet(QStringLiteral("lineedit-password-character: 9679;")); // "●"
    grid->addWidget(entry_cell(smtp_pass_entry), 4, 1, 1, 3);

    grid->addWidget(label(QStringLiteral("⚠  Per Gmail usa una 'Password per le app', "
                                         "non la password dell'account Google."),
                          helvetica(8), BTN_ORANGE),
                    5, 1, 1, 3, Qt::AlignLeft);

    grid->addWidget(row_label(QStringLiteral("Destinatario:")), 6, 0);
    smtp_to_entry = text_entry({}, 36, QStringLiteral("Destinatario:"));
    grid->addWidget(entry_cell(smtp_to_entry), 6, 1, 1, 3);

    auto *test_row = new QWidget;
    auto *test_layout = new QHBoxLayout(test_row);
    test_layout->setContentsMargins(0, 12, 0, 0);
    test_layout->setSpacing(14);
    _smtp_status_lbl = label(QString(), helvetica(9, false, true));
    test_layout->addWidget(_smtp_status_lbl);
    _test_smtp_btn = button(QStringLiteral("⚡  Testa connessione SMTP"), QStringLiteral("#8e44ad"));
    connect(_test_smtp_btn, &QPushButton::clicked, this, [this] { _test_smtp(); });
    test_layout->addWidget(_test_smtp_btn);
    grid->addWidget(test_row, 7, 0, 1, 4, Qt::AlignRight);

    // Joins the two radio buttons appended earlier. The checkbox stays out of the list: if it were
    // disabled with the others, the user could not switch the e-mail on again.
    _email_inputs << smtp_server_entry << smtp_port_entry << smtp_user_entry << smtp_pass_entry
                  << smtp_to_entry << _test_smtp_btn;
    // clicked comes from the user only, not from setChecked, so code that sets the box, as
    // _load_config does, must call _toggle_email_fields itself.
    connect(email_enabled_chk, &QCheckBox::clicked, this, [this] { _toggle_email_fields(); });
    page->addWidget(smtp_box);
    // A new checkbox is unchecked, so this first call leaves the listed inputs disabled. It has to
    // come after the list is filled.
    _toggle_email_fields();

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
    // The height of wrapped text depends on its width, so the width is fixed first and the height
    // needed at 560 pixels is then reserved; otherwise the layout could cut off the last lines.
    info->setMinimumHeight(info->heightForWidth(560));
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cfg_layout->addWidget(info, 0, Qt::AlignLeft);
    cfg_layout->addSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    _cfg_save_btn = button(QStringLiteral("💾  Salva configurazione"), BTN_GREEN);
    _cfg_load_btn = button(QStringLiteral("📂  Carica configurazione"), C_INFO);
    _cfg_delete_btn = button(QStringLiteral("🗑  Elimina configurazione"), NOTE_GREY);
    equal_heights({_cfg_save_btn, _cfg_load_btn, _cfg_delete_btn});
    buttons->addWidget(_cfg_save_btn);
    buttons->addSpacing(10);
    buttons->addWidget(_cfg_load_btn);
    buttons->addSpacing(14);
    buttons->addWidget(_cfg_delete_btn);
    buttons->addStretch(1);
    cfg_layout->addLayout(buttons);
    connect(_cfg_save_btn, &QPushButton::clicked, this, [this] { _save_config(); });
    connect(_cfg_load_btn, &QPushButton::clicked, this, [this] { _load_config(); });
    connect(_cfg_delete_btn, &QPushButton::clicked, this, [this] { _delete_config(); });

    cfg_layout->addSpacing(8);
    _cfg_status_lbl = label(QString(), helvetica(9, false, true), C_MUTED);
    cfg_layout->addWidget(_cfg_status_lbl, 0, Qt::AlignLeft);
    page->addWidget(cfg_box);
    // Takes up the spare height, so both group boxes stay at the top in their natural size.
    page->addStretch(1);
}

// Enables or disables the listed inputs to match the checkbox. Their texts are left alone, so
// switching the e-mail off and on again loses nothing.
void MainApp::_toggle_email_fields()
{
    const bool on = email_enabled_var();
    for (QWidget *w : std::as_const(_email_inputs))
        w->setEnabled(on);
}

// Puts the default port of the current protocol in the port entry, whatever was there. Any value
// other than PROTO_STARTTLS gets DEFAULT_SMTPS_PORT. set_smtp_proto does not call this, which lets
// a stored port survive loading.
void MainApp::_proto_changed()
{
    if (smtp_port_entry)
        smtp_port_entry->setText(smtp_proto_ == PROTO_STARTTLS ? DEFAULT_SMTP_PORT
                                                               : DEFAULT_SMTPS_PORT);
}

// Returns true at once when the e-mail is off, whatever the fields hold. Otherwise it stops at the
// first missing value, in the order server, sender, recipient, password, so the user sees one
// error box at a time.
bool MainApp::_validate_email()
{
    if (!email_enabled_var())
        return true;
    const std::pair<QString, QString> required[] = {
        {smtp_server_var(), QStringLiteral("server SMTP")},
        {smtp_user_var(), QStringLiteral("email mittente")},
        {smtp_to_var(), QStringLiteral("email destinatario")},
    };
    for (const auto &[value, word] : required) {
        // Trimming serves the test only: a server of three blanks is refused, while one with a
        // blank at its end passes and keeps it.
        if (value.trimmed().isEmpty()) {
            dialogs().error_box(QStringLiteral("Errore Email"),
                                QStringLiteral("Inserire il %1.").arg(word));
            return false;
        }
    }
    if (smtp_pass_var().isEmpty()) { // blanks are a password like any other
        dialogs().error_box(QStringLiteral("Errore Email"),
                            QStringLiteral("Inserire la password."));
        return false;
    }
    return true;
}

bool MainApp::email_enabled_var() const
{
    return email_enabled_chk && email_enabled_chk->isChecked();
}

// Like the text getters below, returns the entry's text as typed, neither trimmed nor checked.
QString MainApp::smtp_server_var() const
{
    return smtp_server_entry ? smtp_server_entry->text() : QString();
}
QString MainApp::smtp_port_var() const
{
    // The port stays text here; turning it into a number is left to whoever uses it.
    return smtp_port_entry ? smtp_port_entry->text() : QString();
}
QString MainApp::smtp_user_var() const
{
    return smtp_user_entry ? smtp_user_entry->text() : QString();
}
QString MainApp::smtp_pass_var() const
{
    return smtp_pass_entry ? smtp_pass_entry->text() : QString();
}
QString MainApp::smtp_to_var() const { return smtp_to_entry ? smtp_to_entry->text() : QString(); }

// Stores the protocol and makes the radio buttons show it. It may be called before the tab is
// built: the value is kept, and _build_tab_email shows it once the buttons exist.
void MainApp::set_smtp_proto(const QString &proto)
{
    smtp_proto_ = proto;
    if (!proto_starttls_rb || !proto_ssl_rb)
        return;
    // An unknown protocol (from a hand-edited file) selects neither button;
    // an exclusive group would not let both go, so lift that for a moment.
    QButtonGroup *group = proto_starttls_rb->group();
    if (group)
        group->setExclusive(false);
    proto_starttls_rb->setChecked(proto == PROTO_STARTTLS);
    proto_ssl_rb->setChecked(proto == PROTO_SSL);
    // Turning exclusivity back on checks nothing by itself, so after an unknown protocol both
    // buttons stay off until the user clicks one.
    if (group)
        group->setExclusive(true);
}

} // namespace orvalis
