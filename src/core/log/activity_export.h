// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the export of the activity log writes.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace orvalis {

struct FileFilter;
class LogStore;

// The log text trimmed of white space at both ends, with native line ends
// and no line end after the last line, as UTF-8. Empty when the log holds
// nothing but white space.
QByteArray activity_export_bytes(const QString &log_text);
// The stretch of the store an export writes, taken when the export starts:
// the bytes [from, to), without the white space at both ends (what
// QString::trimmed() takes away). Lines added later lie past it.
struct ActivityExportSpan {
    qsizetype from = 0;
    qsizetype to = 0;
    bool empty() const { return from >= to; }
};
ActivityExportSpan activity_export_span(const LogStore &log);
// activity_export_bytes() of the store's text, read from its UTF-8 bytes.
QByteArray activity_export_bytes(const LogStore &log);
// Writes `span` of the store with native line ends to `path` in one step
// (as write_file_atomically), a block at a time, so that a long log is never
// held whole in memory. Returns "" or the system's description of the
// failure.
QString write_activity_export(const LogStore &log, ActivityExportSpan span, const QString &path);

// "attivita_{file-name stamp}.txt" for an export started at `t`.
QString activity_export_name(const QDateTime &t);

// The file types offered by the export dialog, in order.
QList<FileFilter> activity_export_filters();

} // namespace orvalis
