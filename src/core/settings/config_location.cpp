#include "core/settings/config_location.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvalis {

ConfigChoice choose_config_file(const ConfigPlaces &places)
{
    const bool beside = places.file_in_program_dir || places.program_dir_writable
                        || places.user_config_dir.isEmpty();
    if (beside)
        return {QDir(places.program_dir).filePath(CONFIG_FILE_NAME), false};
    return {QDir(places.user_config_dir).filePath(CONFIG_FILE_NAME), true};
}

ConfigPlaces config_places(const QString &program_dir, const QString &user_config_dir)
{
    ConfigPlaces places;
    places.program_dir = program_dir;
    places.user_config_dir = user_config_dir;
    // Making a file needs both writing and searching the folder. Asked with
    // the effective ids, as opening the file will be; a read-only mount
    // answers no even for root.
    const QByteArray native = QFile::encodeName(program_dir);
    places.program_dir_writable =
        !program_dir.isEmpty()
        && ::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) == 0;
    places.file_in_program_dir = !program_dir.isEmpty()
                                 && QFileInfo::exists(QDir(program_dir).filePath(CONFIG_FILE_NAME));
    return places;
}

QString make_private_dir(const QString &dir)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    // Every folder from the top down; only the missing ones are made.
    qsizetype from = 1;
    while (from <= clean.size()) {
        qsizetype slash = clean.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            slash = clean.size();
        const QString part = clean.left(slash);
        from = slash + 1;
        if (QFileInfo(part).isDir())
            continue;
        const QByteArray native = QFile::encodeName(part);
        if (::mkdir(native.constData(), 0700) == 0) {
            ::chmod(native.constData(), 0700); // whatever the umask
            continue;
        }
        const int error = errno;
        if (error == EEXIST && QFileInfo(part).isDir()) // made meanwhile by someone else
            continue;
        return part + QStringLiteral(": ") + qt_error_string(error);
    }
    return {};
}

} // namespace orvalis
