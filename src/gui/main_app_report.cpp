// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/main_app.h"

#include <QPushButton>

#include "core/monitor/run_looks.h"
#include "core/report/report_text.h"

namespace orvalis {

// Writes the report of the finished run; returns its absolute path, or an
// empty path (after a log line saying why) when it could not be written. The
// run is then kept for "Salva report…".
QString MainApp::_save_log()
{
    const RunSnapshot run = snapshot_of(session, now());
    const ReportWrite written = write_report(run, logfile_var());
    if (!written.error.isEmpty()) {
        log(report_error_line(written.error), LogTag::error);
        unsaved_report.keep(run, logfile_var(), written.error);
    }
    return written.path;
}

void MainApp::_save_report_as()
{
    if (!unsaved_report.pending())
        return;
    const QString path = dialogs().save_file_dialog(REPORT_SAVE_TITLE,
                                                    unsaved_report.proposed_name(),
                                                    QStringLiteral(".txt"), text_file_filters());
    if (path.isEmpty() || !unsaved_report.pending()) // cancelled, or a run started meanwhile
        return;
    const ReportWrite written = unsaved_report.save_as(path);
    const RunSnapshot &run = *unsaved_report.run();
    const Verdict verdict = run_verdict(run.ip_data);
    const ReportLine line = report_file_line(written);
    _set_test_status(finished_status_text(run.end_time, verdict), verdict.color, line.text,
                     line.color);
    _save_report_btn->setEnabled(unsaved_report.pending());
    if (!written.error.isEmpty()) {
        log(report_error_line(written.error), LogTag::error);
        return;
    }
    log(report_saved_as_line(written.path), LogTag::ok);
    _closing_email_step(written.path, run);
}

} // namespace orvalis
