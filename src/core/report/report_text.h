// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The text report of a finished run and the rules for its file name.
#include <QString>

#include "core/records/run_records.h"

namespace orvalis {

// The whole report, every line ended with `eol` (native by default).
QString report_text(const RunSnapshot &run, const QString &eol);
QString report_text(const RunSnapshot &run);

// The report name as typed, trimmed, with ".txt" added when the last path
// component has no dot. With `windows`, "\" also separates components and a
// drive prefix ("C:") is not part of the last one.
QString report_file_name(const QString &typed, bool windows);
QString report_file_name(const QString &typed); // for this system

// `name` made absolute against `cwd` (when relative) and normalised; on
// Windows with native separators.
QString report_absolute_path(const QString &name, const QString &cwd);

// Outcome of writing the report: the absolute path, or the reason it failed
// (then `path` is empty).
struct ReportWrite {
    QString path;
    QString error;
};

// Writes the report of `run` under the name typed in the form, relative
// names against the current working directory, in one step: a failure
// leaves nothing partial behind and an existing file untouched.
ReportWrite write_report(const RunSnapshot &run, const QString &typed_name);

} // namespace orvalis
