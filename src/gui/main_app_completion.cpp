// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/activity_page.h"
#include "gui/main_app.h"
#include "gui/status_panel.h"

#include <QLabel>
#include <QPushButton>

#include "core/monitor/form_check.h"
#include "gui/email_settings_page.h"
#include "gui/run_screen.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

// The run is over and its report written (or not): the form unlocks and
// the verdict shows.
void MainApp::_show_run_end(const RunEnd &e)
{
    const TimePoint &end = e.run.end_time;
    const IpData &ip_data = e.run.ip_data;

    lock_run_form(*this, false);
    pause_btn->setEnabled(false);
    show_pause_look(pause_btn, pause_button_look());
    stop_btn->setEnabled(false);
    email_->set_locked(false);

    for (const auto &[address, stats] : ip_data)
        _show_final(address, stats, end);
    _finish_timeline(end);
    const Verdict verdict = run_verdict(ip_data);
    result_label->setText(verdict.text);
    set_colors(result_label, verdict.color);
    activity_->show_bar(finished_bar(end, any_issues(ip_data)));
    activity_->show_verdict(verdict);
    show_activity_caption(*this, ActivityMark::none);

    // A report that could not be written is told on the file line, in
    // C_ERR, and never announced as saved; "Salva report…" writes it
    // elsewhere.
    const ReportLine line = report_file_line(e.report);
    _set_test_status(finished_status_text(end, verdict), verdict.color, line.text, line.color);
    status_panel_->set_save_report_enabled(unsaved_report().pending());
}

} // namespace orvalis
