// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/activity_page.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/text_format.h"
#include "core/log/activity_export.h"
#include "core/log/log_clock.h"
#include "gui/palette.h"
#include "gui/tones.h"
#include "gui/widgets/caption_button.h"
#include "gui/widgets/compact_log_view.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

const QString TOOLBAR_BG = QStringLiteral("#e8ecef");

} // namespace

ActivityPage::ActivityPage(Dialogs &dialogs, std::function<QDateTime()> now, QWidget *parent,
                           PageStart start)
    : QWidget(parent), dialogs_(dialogs), now_(std::move(now))
{
    set_colors(this, {}, BG);
    // The log takes lines before the page is built; it is laid out with it.
    auto view = std::make_unique<CompactActivityLog>(this);
    view->widget()->setObjectName(activity_page::LOG_VIEW);
    view->widget()->setAccessibleName(QStringLiteral("Attivit\u00e0 in tempo reale"));
    log_ = std::move(view);
    if (start == PageStart::now)
        build();
}

ActivityPage::~ActivityPage() = default;

void ActivityPage::ready()
{
    if (!built_)
        build();
}

void ActivityPage::setVisible(bool visible)
{
    // Built before it is shown, so that its widgets show with it.
    if (visible)
        ready();
    QWidget::setVisible(visible);
}

void ActivityPage::build()
{
    built_ = true;
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    status_bar_ = make_line_label(
        QStringLiteral("  Nessun test in corso. Avvia il test dalla scheda 'Configurazione Test'."),
        helvetica(10), QStringLiteral("#bdc3c7"), QStringLiteral("#34495e"), this);
    status_bar_->setObjectName(activity_page::BAR);
    status_bar_->setContentsMargins(0, 9, 0, 9);
    status_bar_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_bar_->setMinimumWidth(1);
    page->addWidget(status_bar_);

    const QFont result_font = helvetica(13, true);
    result_ = make_line_label({}, result_font, HDR_BG, BG, this);
    result_->setObjectName(activity_page::RESULT);
    result_->setContentsMargins(0, 5, 0, 5);
    result_->setAlignment(Qt::AlignCenter);
    // Keeps its height while empty, so the log does not jump when a verdict appears.
    result_->setMinimumHeight(QFontMetrics(result_font).height() + 10);
    page->addWidget(result_);

    auto *toolbar = new QFrame(this);
    set_colors(toolbar, {}, TOOLBAR_BG);
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(10, 5, 10, 5);
    tools->setSpacing(0);
    save_button_ = new CaptionButton(
        QStringLiteral("\U0001F4BE  Salva attivit\u00e0 in file di testo"), toolbar);
    save_button_->setObjectName(activity_page::SAVE_BUTTON);
    style_button(save_button_, HDR_BG);
    connect(save_button_, &QPushButton::clicked, this, &ActivityPage::save_log);
    tools->addWidget(save_button_);
    tools->addSpacing(8);
    clear_button_ = new CaptionButton(QStringLiteral("\U0001F5D1  Pulisci log"), toolbar);
    clear_button_->setObjectName(activity_page::CLEAR_BUTTON);
    style_button(clear_button_, NOTE_GREY);
    connect(clear_button_, &QPushButton::clicked, this, &ActivityPage::clear_log_asked);
    tools->addWidget(clear_button_);
    // The log was made first: the keyboard still reaches it after the buttons.
    setTabOrder(clear_button_, log_->widget());
    tools->addSpacing(14);
    save_note_ = make_line_label({}, helvetica(9, false, true), C_MUTED, TOOLBAR_BG, toolbar);
    save_note_->setObjectName(activity_page::SAVE_NOTE);
    save_note_->setMinimumWidth(1);
    tools->addWidget(save_note_, 1);
    page->addWidget(toolbar);

    auto *log_frame = new QFrame(this);
    set_colors(log_frame, {}, BG);
    auto *frame_box = new QVBoxLayout(log_frame);
    frame_box->setContentsMargins(10, 4, 10, 10);
    frame_box->addWidget(log_->widget());
    page->addWidget(log_frame, 1);
}

QDateTime ActivityPage::now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

void ActivityPage::append(const QString &message, LogTag tag)
{
    // On the real clock the stamp is converted to local time once a second
    // (LogClock): the workers take the same time-zone locks for every probe.
    thread_local LogClock real_clock;
    const QString stamp = now_ ? clock_time(now_())
                               : real_clock.text_at(QDateTime::currentMSecsSinceEpoch());
    log_->append_line(format_log_line(stamp, message), tag);
}

void ActivityPage::clear_log() { log_->clear(); }

void ActivityPage::show_bar(const BarLook &look)
{
    ready();
    status_bar_->setText(look.text);
    set_colors(status_bar_, WHITE, bar_background(look.tone));
}

void ActivityPage::show_verdict(const Verdict &verdict)
{
    ready();
    result_->setText(verdict.text);
    set_colors(result_, tone_color(verdict.tone));
}

void ActivityPage::clear_verdict()
{
    ready();
    result_->clear();
}

void ActivityPage::show_note(const QString &text, const QString &color)
{
    ready();
    save_note_->setText(text);
    set_colors(save_note_, color);
}

void ActivityPage::save_log()
{
    ready();
    // Taken now: lines added while the dialog is open are not exported.
    const std::unique_ptr<ActivityExport> taken = log_->take_export();
    if (taken->empty()) {
        show_note(QStringLiteral("Il log \u00e8 vuoto."), C_WARN);
        return;
    }
    const QString path = dialogs_.save_file_dialog(
        QStringLiteral("Salva attivit\u00e0 in tempo reale"), activity_export_name(now()),
        QStringLiteral(".txt"), activity_export_filters());
    if (path.isEmpty())
        return;
    const QString error = taken->write(path);
    if (!error.isEmpty()) {
        show_note(QStringLiteral("\u2716  Errore: ") + error, C_ERR);
        return;
    }
    show_note(QStringLiteral("\u2714  Salvato: ") + QFileInfo(path).fileName(), C_OK);
}

void ActivityPage::clear_log_asked()
{
    ready();
    log_->clear();
    show_note(QStringLiteral("Log pulito."), C_MUTED);
}

} // namespace orvalis
