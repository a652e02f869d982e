// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/settings/config_location.h"

#include "core/common/system_name.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvalis {

namespace {

#ifdef Q_OS_WIN
// Whether a new file may be made in `dir`: asked by making one, since the
// answer lies in the folder's access list (Program Files says no to a user).
bool can_make_files_in(const QString &dir)
{
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("orvalis_write_check_XXXXXX")));
    return probe.open();
}

// Makes one folder. Returns 0, or the system's error code.
int make_one_dir(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    if (::CreateDirectoryW(native.c_str(), nullptr))
        return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS ? -1 : int(error);
}
#else
bool can_make_files_in(const QString &dir)
{
    // Making a file needs both writing and searching the folder. Asked with
    // the effective ids, as opening the file will be; a read-only mount
    // answers no even for root.
    const QByteArray native = QFile::encodeName(dir);
    return ::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

int make_one_dir(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0) {
        ::chmod(native.constData(), 0700); // whatever the umask
        return 0;
    }
    return errno == EEXIST ? -1 : errno;
}
#endif

} // namespace

QStandardPaths::StandardLocation user_config_location(const QString &os_name)
{
    // Windows keeps a user's program settings in the roaming application
    // data (%APPDATA%), private to the user already; elsewhere the user's
    // configuration folder (~/.config).
    return is_windows(os_name) ? QStandardPaths::AppDataLocation
                               : QStandardPaths::AppConfigLocation;
}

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
    places.program_dir_writable = !program_dir.isEmpty() && can_make_files_in(program_dir);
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
        const int error = make_one_dir(part);
        if (error == 0 || (error == -1 && QFileInfo(part).isDir())) // or made meanwhile
            continue;
        return part + QStringLiteral(": ")
               + (error == -1 ? QStringLiteral("not a folder") : qt_error_string(error));
    }
    return {};
}

} // namespace orvalis
