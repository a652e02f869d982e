// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/main_app.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/atomic_file.h"
#include "core/common/palette.h"
#include "core/common/text_format.h"
#include "core/log/activity_export.h"
#include "core/log/log_clock.h"
#include "gui/widgets/compact_log_view.h"
#include "gui/widgets/ui_kit.h"

#include <algorithm>

namespace orvalis {

namespace {

// Builds the activity tab and runs its log: a status line, a verdict line, a toolbar and the log
// view, stacked in that order. Building the tab creates log_text, which logging, saving and
// clearing all dereference without a check, so it has to come before them. Lines enter through
// log(), which stamps them and appends them to the view. Saving and clearing work on that same
// view and tell their outcome on the label beside the buttons.
const QString TOOLBAR_BG = QStringLiteral("#e8ecef");

} // namespace

void MainApp::_build_tab_activity()
{
    auto *page = new QVBoxLayout(tab3);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    _act_status = make_label(
        QStringLiteral("  Nessun test in corso. Avvia il test dalla scheda 'Configurazione Test'."),
        helvetica(10), QStringLiteral("#bdc3c7"), QStringLiteral("#34495e"), tab3);
    _act_status->setContentsMargins(0, 9, 0, 9);
    _act_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An explicit minimum overrides the label's own size hint, so a long text is cut off instead
    // of forcing the tab wider.
    _act_status->setMinimumWidth(1);
    page->addWidget(_act_status);

    const QFont result_font = helvetica(13, true);
    _act_result = make_label({}, result_font, HDR_BG, BG, tab3);
    // These 5 pixels above and below are the 10 added to the font height in the minimum below;
    // change them together.
    _act_result->setContentsMargins(0, 5, 0, 5);
    _act_result->setAlignment(Qt::AlignCenter);
    // Keeps its height while empty, so the log does not jump when a verdict appears.
    _act_result->setMinimumHeight(QFontMetrics(result_font).height() + 10);
    page->addWidget(_act_result);

    auto *toolbar = new QFrame(tab3);
    set_colors(toolbar, {}, TOOLBAR_BG);
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(10, 5, 10, 5);
    tools->setSpacing(0);
    _act_save_btn = new QPushButton(
        QStringLiteral("\U0001F4BE  Salva attivit\u00e0 in file di testo"), toolbar);
    style_button(_act_save_btn, HDR_BG);
    connect(_act_save_btn, &QPushButton::clicked, this, &MainApp::_save_activity_log);
    tools->addWidget(_act_save_btn);
    tools->addSpacing(8);
    _act_clear_btn = new QPushButton(QStringLiteral("\U0001F5D1  Pulisci log"), toolbar);
    style_button(_act_clear_btn, NOTE_GREY);
    connect(_act_clear_btn, &QPushButton::clicked, this, &MainApp::_clear_activity_log);
    tools->addWidget(_act_clear_btn);
    equal_heights({_act_save_btn, _act_clear_btn});
    tools->addSpacing(14);
    _act_save_lbl = make_label({}, helvetica(9, false, true), C_MUTED, TOOLBAR_BG, toolbar);
    _act_save_lbl->setMinimumWidth(1);
    // The stretch gives the label the rest of the row, which keeps both buttons at the left.
    tools->addWidget(_act_save_lbl, 1);
    page->addWidget(toolbar);

    auto *log_frame = new QFrame(tab3);
    set_colors(log_frame, {}, BG);
    auto *frame_box = new QVBoxLayout(log_frame);
    frame_box->setContentsMargins(10, 4, 10, 10);
    auto view = std::make_unique<CompactActivityLog>(log_frame);
    view->widget()->setAccessibleName(QStringLiteral("Attivit\u00e0 in tempo reale"));
    frame_box->addWidget(view->widget());
    // The pointer is empty after the move, so the view's widget has to be named and laid out
    // before this.
    log_text = std::move(view);
    page->addWidget(log_frame, 1);
}

void MainApp::log(const QString &message, LogTag tag)
{
    // On the real clock the stamp is converted to local time once a second
    // (LogClock): the workers take the same time-zone locks for every probe.
    thread_local LogClock real_clock;
    // A replaced clock is asked for every line, so the stamps follow it. Otherwise the calling
    // thread's own LogClock is used, which keeps its state from one call to the next.
    const QString stamp = seams().now ? clock_time(now())
                                      : real_clock.text_at(QDateTime::currentMSecsSinceEpoch());
    log_text->append_line(format_log_line(stamp, message), tag);
}

void MainApp::_save_activity_log()
{
    // Taken now: lines added while the dialog is open are not exported.
    const std::unique_ptr<ActivityExport> taken = log_text->take_export();
    // Checked before the dialog, so nobody picks a file name for an empty log.
    if (taken->empty()) {
        _act_save_lbl->setText(QStringLiteral("Il log \u00e8 vuoto."));
        set_colors(_act_save_lbl, C_WARN);
        return;
    }
    const QString path = dialogs().save_file_dialog(
        QStringLiteral("Salva attivit\u00e0 in tempo reale"), activity_export_name(now()),
        QStringLiteral(".txt"), activity_export_filters());
    // No path chosen: nothing is written and the label keeps its earlier message.
    if (path.isEmpty())
        return;
    // An empty string means the file was written; anything else is the error text shown to the
    // user.
    const QString error = taken->write(path);
    if (!error.isEmpty()) {
        _act_save_lbl->setText(QStringLiteral("\u2716  Errore: ") + error);
        set_colors(_act_save_lbl, C_ERR);
        return;
    }
    _act_save_lbl->setText(QStringLiteral("\u2714  Salvato: ") + QFileInfo(path).fileName());
    set_colors(_act_save_lbl, C_OK);
}

void MainApp::_clear_activity_log()
{
    // Happens at once, with no question asked first.
    log_text->clear();
    _act_save_lbl->setText(QStringLiteral("Log pulito."));
    set_colors(_act_save_lbl, C_MUTED);
}

} // namespace orvalis
