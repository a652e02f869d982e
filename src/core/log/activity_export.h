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
// The same, read from the store without building the text in UTF-16; white
// space at the ends is what QString::trimmed() takes away.
QByteArray activity_export_bytes(const LogStore &log);

// "attivita_{file-name stamp}.txt" for an export started at `t`.
QString activity_export_name(const QDateTime &t);

// The file types offered by the export dialog, in order.
QList<FileFilter> activity_export_filters();

} // namespace orvalis
