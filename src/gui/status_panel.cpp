// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/status_panel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/palette.h"
#include "gui/tones.h"
#include "gui/widgets/caption_button.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

const QString EM_DASH = QStringLiteral("\u2014");
// The e-mail column's values have room for at least this many characters
// ("✔  Inviata alle 17:38:06", a recipient's address), and for their whole
// text where the run column leaves it; beyond that they are cut.
constexpr int EMAIL_VALUE_CHARS = 30;

constexpr int PANEL_MARGIN_X = 16;
constexpr int DIVIDER_GAP = 18; // either side of the divider
constexpr int DIVIDER_WIDTH = 2;

// One row of the status panel: caption, optional dot, value label. A value
// too long for its place is cut with "…", whole in its tooltip and its
// accessible name; with `least_chars` its place is at least that many
// characters wide, wider for a longer text where there is room.
ElidedLabel *status_row(QVBoxLayout *column, const QString &caption, int caption_chars,
                        QLabel **dot, const QFont &value_font, const QString &initial,
                        int least_chars = 0, QWidget *trailing = nullptr)
{
    QWidget *parent = column->parentWidget();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);

    const QFont caption_font = courier(8, true);
    auto *cap = make_label(caption, caption_font, CAPTION_FG, PANEL_BG, parent);
    // The caption's characters, or its whole text where a font is wider.
    cap->setFixedWidth(std::max(char_width(caption_font, caption_chars),
                                QFontMetrics(caption_font).horizontalAdvance(caption)));
    cap->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(cap);

    if (dot) {
        *dot = make_label(QStringLiteral("\u25cf"), helvetica(12), C_MUTED, PANEL_BG, parent);
        row->addWidget(*dot);
        row->addSpacing(4);
    }
    auto *value = new ElidedLabel(parent);
    value->setText(initial);
    value->setFont(value_font);
    set_colors(value, C_MUTED, PANEL_BG);
    if (least_chars > 0)
        value->set_hint_chars(least_chars, true);
    // Read out with the value, which is its name and follows its text.
    value->setAccessibleDescription(QString(caption).remove(QLatin1Char(':')).simplified());
    row->addWidget(value, 1);
    if (trailing) {
        row->addSpacing(8);
        row->addWidget(trailing);
    }
    column->addLayout(row);
    return value;
}

QVBoxLayout *status_column(QWidget *panel, QHBoxLayout *panel_row, int stretch, QWidget **column)
{
    auto *col_widget = new QWidget(panel);
    *column = col_widget;
    set_colors(col_widget, {}, PANEL_BG);
    auto *col = new QVBoxLayout(col_widget);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->setAlignment(Qt::AlignVCenter);
    panel_row->addWidget(col_widget, stretch);
    return col;
}

} // namespace

StatusPanel::StatusPanel(QWidget *parent) : QFrame(parent)
{
    QFrame *panel = this;
    setObjectName(status_panel::PANEL);
    set_colors(panel, {}, PANEL_BG);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(PANEL_MARGIN_X, 10, PANEL_MARGIN_X, 10);
    row->setSpacing(0);

    QVBoxLayout *run_col = status_column(panel, row, 1, &run_column_);
    run_status_ = status_row(run_col, QStringLiteral("STATO TEST :"), 14, &run_dot_, helvetica(10),
                             QStringLiteral("In attesa di avvio"));
    // Writes elsewhere a report that could not be written; enabled only then,
    // until the next run starts.
    save_report_ = new CaptionButton(QStringLiteral("Salva report\u2026"), panel);
    style_button(save_report_, C_INFO, 8, 8, 1);
    save_report_->setEnabled(false);
    save_report_->setAccessibleDescription(
        QStringLiteral("Scrive altrove il report che non \u00e8 stato possibile salvare"));
    connect(save_report_, &QPushButton::clicked, this, &StatusPanel::save_report_requested);
    file_ = status_row(run_col, QStringLiteral("FILE LOG    :"), 14, nullptr, helvetica(9), EM_DASH,
                       0, save_report_);
    file_->set_elide_mode(Qt::ElideMiddle); // the file's name stays in view
    save_report_->setObjectName(status_panel::SAVE_REPORT_BUTTON);

    row->addSpacing(DIVIDER_GAP);
    auto *divider = new QFrame(panel);
    divider->setFixedWidth(DIVIDER_WIDTH);
    set_colors(divider, {}, HDR_BG);
    row->addWidget(divider);
    row->addSpacing(DIVIDER_GAP);

    // The e-mail column takes the room the run column's texts leave (see
    // fit_columns): a long failure never squeezes the run column.
    QVBoxLayout *email_col = status_column(panel, row, 1, &email_column_);
    email_ = status_row(email_col, QStringLiteral("STATO EMAIL :"), 15, &email_dot_, helvetica(10),
                        EM_DASH, EMAIL_VALUE_CHARS);
    recipient_ = status_row(email_col, QStringLiteral("DESTINATARIO:"), 15, nullptr, helvetica(9),
                            EM_DASH, EMAIL_VALUE_CHARS);

    // Names for finding the values again (tests, tools).
    run_dot_->setObjectName(status_panel::RUN_DOT);
    run_status_->setObjectName(status_panel::RUN_STATUS);
    file_->setObjectName(status_panel::REPORT_FILE);
    email_dot_->setObjectName(status_panel::EMAIL_DOT);
    email_->setObjectName(status_panel::EMAIL_STATUS);
    recipient_->setObjectName(status_panel::RECIPIENT);
    fit_columns();
}

void StatusPanel::fit_columns()
{
    const int room = width() - 2 * PANEL_MARGIN_X - 2 * DIVIDER_GAP - DIVIDER_WIDTH;
    const int least = email_column_->minimumSizeHint().width();
    const int whole = std::max(least, email_column_->sizeHint().width());
    email_column_->setMaximumWidth(
        std::clamp(room - run_column_->sizeHint().width(), least, whole));
}

void StatusPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    fit_columns();
}

void StatusPanel::show_run(const QString &text, Tone tone, const QString &file, Tone file_tone)
{
    const QString color = tone_color(tone);
    set_colors(run_dot_, color);
    run_status_->setText(text);
    set_plain_tooltip(run_status_, text);
    set_colors(run_status_, color);
    file_->setText(file.isEmpty() ? EM_DASH : file);
    set_plain_tooltip(file_, file);
    set_colors(file_, tone_color(file_tone));
    fit_columns();
}

void StatusPanel::show_email(const QString &text, Tone tone, const QString &recipient)
{
    const QString color = tone_color(tone);
    set_colors(email_dot_, color);
    email_->setText(text);
    set_plain_tooltip(email_, text);
    set_colors(email_, color);
    if (!recipient.isEmpty()) {
        recipient_->setText(recipient);
        set_plain_tooltip(recipient_, recipient);
        set_colors(recipient_, C_MUTED);
    }
    fit_columns();
}

void StatusPanel::set_save_report_enabled(bool enabled) { save_report_->setEnabled(enabled); }

} // namespace orvalis
