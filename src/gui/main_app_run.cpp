// SPDX-License-Identifier: GPL-3.0-or-later

// Run control as the window shows it: the form checked, the run handed to
// the controller, and each of its states and results put on screen.
#include "gui/activity_page.h"
#include "gui/main_app.h"
#include "gui/status_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "core/common/palette.h"
#include "core/monitor/form_check.h"
#include "core/monitor/timeline.h"
#include "gui/email_settings_page.h"
#include "gui/run_screen.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

// Takes a run from the form to the screen. start_test has _validate check the input, hands the
// controller a plan, and locks the form and starts the timeline only once the controller accepts
// it. toggle_pause and stop_test merely pass the request on, and _show_run_state draws the running
// and paused looks.
std::optional<QStringList> MainApp::_validate()
{
    const FormCheck check = check_run_form(ip_vars(), logfile_var(), duration_var());
    if (check.error) {
        dialogs().error_box(check.error->title, check.error->message);
        return std::nullopt;
    }
    // Asked only after the form has passed, so two error boxes never follow each other.
    if (!email_->check_before_run())
        return std::nullopt;
    return check.addresses;
}

void MainApp::start_test()
{
    const std::optional<QStringList> ips = _validate();
    if (!ips)
        return;
    const double minutes = parse_duration_minutes(duration_var()).value_or(0.0);
    const RunPlan plan{*ips, minutes, logfile_var(), email_->result_email()};

    // Cleared before the start, as clearing afterwards could wipe what the new run has already
    // shown.
    result_label->clear();
    activity_->clear_verdict();
    activity_->clear_log();
    if (!controller_->start(plan))
        return;
    status_panel_->set_save_report_enabled(false);
    lock_run_form(*this, true);
    pause_btn->setEnabled(true);
    stop_btn->setEnabled(true);
    email_->set_locked(true);
    _set_email_status(QStringLiteral("—"), C_MUTED);
    // The table counts in seconds: 1.5 minutes become 90.
    _build_cards(*ips, minutes * 60.0);
    // Made once and reused by later runs; connecting again would tick twice per interval. At 250
    // ms the timeline moves four times a second, until _finish_timeline stops it.
    if (!_timeline_timer) {
        _timeline_timer = new QTimer(this);
        _timeline_timer->setInterval(250);
        connect(_timeline_timer, &QTimer::timeout, this, [this] { _tick_timeline(); });
    }
    _timeline_timer->start();
    notebook->setCurrentIndex(ACTIVITY_TAB);
}

void MainApp::toggle_pause() { controller_->toggle_pause(); }

// Nothing on screen changes here: the end of the run shows it.
void MainApp::stop_test() { controller_->stop(); }

// Any other state changes nothing here.
void MainApp::_show_run_state(RunState state)
{
    if (state == RunState::running) {
        show_pause_look(pause_btn, pause_button_look());
        const RunSession &s = session();
        activity_->show_bar(running_bar(s.ip_data->size(), s.start_time.value_or(now())));
        show_activity_caption(*this, ActivityMark::running);
        _set_test_status(running_status_text(), C_WARN);
    } else if (state == RunState::paused) {
        show_pause_look(pause_btn, resume_button_look());
        activity_->show_bar(paused_bar());
        show_activity_caption(*this, ActivityMark::paused);
        _set_test_status(paused_status_text(), C_WARN);
    }
}

} // namespace orvalis
