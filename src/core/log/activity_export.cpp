#include "core/log/activity_export.h"

#include "core/common/dialogs.h"
#include "core/common/text_format.h"

namespace orvalis {

QByteArray activity_export_bytes(const QString &log_text)
{
    return to_native_line_ends(log_text.trimmed()).toUtf8();
}

QString activity_export_name(const QDateTime &t)
{
    return QStringLiteral("attivita_") + file_stamp(t) + QStringLiteral(".txt");
}

QList<FileFilter> activity_export_filters()
{
    return {{QStringLiteral("File di testo"), QStringLiteral("*.txt")},
            {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}};
}

} // namespace orvalis
