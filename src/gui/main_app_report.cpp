// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/main_app.h"
#include "gui/status_panel.h"

#include <QPushButton>

#include "core/monitor/run_looks.h"
#include "core/report/report_text.h"
#include "gui/email_settings_page.h"

namespace orvalis {

// Writes a report still waiting to be saved to a path the user picks, then shows the outcome of
// the write beside the verdict of the finished run. The save button stays enabled for as long as a
// report is pending.
void MainApp::_save_report_as()
{
    if (!unsaved_report().pending())
        return;
    const QString path = dialogs().save_file_dialog(REPORT_SAVE_TITLE,
                                                    unsaved_report().proposed_name(),
                                                    QStringLiteral(".txt"), text_file_filters());
    if (path.isEmpty() || !unsaved_report().pending()) // cancelled, or a run started meanwhile
        return;
    // A copy, so the verdict and end time below do not depend on what saving does to the pending
    // report.
    const RunSnapshot run = *unsaved_report().run();
    const ReportWrite written = controller_->save_report_as(path, email_->result_email());
    const Verdict verdict = run_verdict(run.ip_data);
    const ReportLine line = report_file_line(written);
    _set_test_status(finished_status_text(run.end_time, verdict), verdict.color, line.text,
                     line.color);
    status_panel_->set_save_report_enabled(unsaved_report().pending());
}

} // namespace orvalis
