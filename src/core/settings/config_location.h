// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the settings file lives: beside the program when the user can write
// there (a copy in a folder of the user's own), otherwise in the user's own
// configuration folder (an installed copy).
#include <QStandardPaths>
#include <QString>

namespace orvalis {

inline const QString CONFIG_FILE_NAME = QStringLiteral("orvalis_config.json");

// What is known about the places the settings file may be in.
struct ConfigPlaces {
    QString program_dir; // the executable's folder
    bool program_dir_writable = false; // the user may create files in it
    bool file_in_program_dir = false; // a settings file is already there
    QString user_config_dir; // the user's configuration folder for this program
};

struct ConfigChoice {
    QString file; // the settings file's path
    // The file is in the user's configuration folder, which a save creates
    // (mode 0700) when it is missing.
    bool in_user_dir = false;
    bool operator==(const ConfigChoice &) const = default;
};

// A settings file already beside the program is always the one used, so
// saved settings never change place. Without one, the program's folder is
// used when the user can write in it, the user's configuration folder
// otherwise. When no user folder is known, the program's folder.
ConfigChoice choose_config_file(const ConfigPlaces &places);

// The places as they are for the user running this process: whether the
// program's folder is writable is asked of the system, for this user.
ConfigPlaces config_places(const QString &program_dir, const QString &user_config_dir);

// Which of the user's standard folders holds the settings on the system
// named `os_name` (any case) when they cannot go beside the program: the
// roaming application data on Windows (%APPDATA%\<program>), the
// configuration folder elsewhere (~/.config/<program>).
QStandardPaths::StandardLocation user_config_location(const QString &os_name);

// Creates `dir` and its missing parents, private to the user: mode 0700 on
// POSIX systems; on Windows the user's own folders are private already.
// Folders that exist are left as they are. Returns an empty string on
// success, otherwise the folder that could not be made and the system's
// reason.
QString make_private_dir(const QString &dir);

} // namespace orvalis
