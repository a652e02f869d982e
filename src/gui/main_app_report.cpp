// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/main_app.h"

#include "core/monitor/run_looks.h"
#include "core/report/report_text.h"

namespace orvalis {

// Writes the report of the finished run; returns its absolute path, or an
// empty path (after a log line saying why) when it could not be written.
QString MainApp::_save_log()
{
    const RunSnapshot run = snapshot_of(session, now());
    const ReportWrite written = write_report(run, logfile_var());
    if (!written.error.isEmpty())
        log(report_error_line(written.error), LogTag::error);
    return written.path;
}

} // namespace orvalis
