// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/unsaved_report.h"

#include <algorithm>

namespace orvalis {

// Keeps a run whose report failed to write, so that the same records can be written to another
// path. The controller calls keep() after a failed write, save_as() for each new try and forget()
// when the next run starts. The run and the pending flag are separate, since the run outlives a
// successful save.
ReportLine report_file_line(const ReportWrite &w)
{
    if (w.error.isEmpty())
        return {w.path, Tone::muted};
    return {QStringLiteral("\u2716  Report non salvato: ") + w.error, Tone::failed};
}

void UnsavedReport::keep(const RunSnapshot &run, const QString &typed_name, const QString &error)
{
    run_ = run;
    typed_name_ = typed_name;
    error_ = error;
    pending_ = true;
}

void UnsavedReport::forget()
{
    run_.reset();
    typed_name_.clear();
    error_.clear();
    pending_ = false;
}

QString UnsavedReport::proposed_name() const
{
    QString name = report_file_name(typed_name_);
    // The last component, whatever the separator typed.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')),
                                   name.lastIndexOf(QLatin1Char('\\')));
    // Without a separator `cut` is -1 and the whole name stays; "a/b\c.txt" gives "c.txt".
    name = name.mid(cut + 1);
    return name.isEmpty() ? QStringLiteral("network_log.txt") : name;
}

ReportWrite UnsavedReport::save_as(const QString &path)
{
    // A saved run is still held, so the flag is what refuses a second save.
    if (!pending_ || !run_)
        return {QString(), QStringLiteral("nessun report da salvare")};
    const ReportWrite w = write_report(*run_, path);
    if (w.error.isEmpty()) {
        pending_ = false;
        error_.clear();
    } else {
        error_ = w.error;
    }
    return w;
}

} // namespace orvalis
