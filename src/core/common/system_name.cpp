// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/system_name.h"

#include <QSysInfo>

namespace orvalis {

QString system_name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Windows");
#else
    // Initialised on the first call, safely even with several threads; later calls return copies.
    static const QString name = QSysInfo::kernelType(); // "linux", "darwin", ...; asked once
    return name;
#endif
}

bool is_windows(const QString &os_name)
{
    // The whole name must match: a search for "win" would also find "darwin".
    return os_name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

bool is_macos(const QString &os_name)
{
    return os_name.compare(QLatin1String("darwin"), Qt::CaseInsensitive) == 0;
}

} // namespace orvalis
