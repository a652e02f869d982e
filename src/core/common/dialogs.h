// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Modal boxes behind an interface, so that tests answer them without a window.
#include <QString>
#include <QStringList>

namespace orvalis {

struct FileFilter {
    QString name; // "File di testo"
    QString pattern; // "*.txt"
};

// "File di testo" (*.txt), then "Tutti i file" (*.*): the choices of every
// save dialog for a text file.
inline QList<FileFilter> text_file_filters()
{
    return {{QStringLiteral("File di testo"), QStringLiteral("*.txt")},
            {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}};
}

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void error_box(const QString &title, const QString &text) = 0;
    virtual bool yes_no_box(const QString &title, const QString &text) = 0;
    // Returns the chosen path, or an empty string when cancelled. The
    // default extension (".txt") is added to a name given without one.
    virtual QString save_file_dialog(const QString &title, const QString &initial_name,
                                     const QString &default_ext,
                                     const QList<FileFilter> &filters) = 0;
};

} // namespace orvalis
