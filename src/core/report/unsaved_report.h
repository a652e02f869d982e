// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A finished run whose report could not be written where the form said: the
// failure shown where the report's path would be, and the run kept so that
// the same report can be written elsewhere until the next run starts.
#include <QString>

#include <optional>

#include "core/common/dialogs.h"
#include "core/common/tone.h"
#include "core/records/run_records.h"
#include "core/report/report_text.h"

namespace orvalis {

// What the status panel's file line shows after a report write: the path,
// muted, or "✖  Report non salvato: {reason}", failed.
struct ReportLine {
    QString text;
    Tone tone = Tone::muted;
};
ReportLine report_file_line(const ReportWrite &w);

// The title of the save dialog that writes a kept report elsewhere (its
// file types: text_file_filters).
inline const QString REPORT_SAVE_TITLE = QStringLiteral("Salva report");

class UnsavedReport {
public:
    // The report of `run` could not be written under `typed_name`.
    void keep(const RunSnapshot &run, const QString &typed_name, const QString &error);
    // A new run starts: nothing is kept any more.
    void forget();
    // A report is waiting to be written elsewhere.
    bool pending() const { return pending_; }
    // The reason of the last failed write.
    QString error() const { return error_; }
    // The name the save dialog proposes: the last component of the report
    // name, as the report would have been called.
    QString proposed_name() const;
    // Writes the kept run's report to `path` (".txt" added as for the form's
    // name). On success nothing is pending any more, and the run stays
    // readable through run() for the result e-mail; on failure the error is
    // kept and the report still waits.
    ReportWrite save_as(const QString &path);
    // The kept run, when there is one.
    const RunSnapshot *run() const { return run_ ? &*run_ : nullptr; }

private:
    std::optional<RunSnapshot> run_;
    QString typed_name_;
    QString error_;
    bool pending_ = false;
};

} // namespace orvalis
