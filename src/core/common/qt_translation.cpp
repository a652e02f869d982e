// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvalis {

QStringList qt_italian_candidates(const QString &translations_dir)
{
    // The built-in copy stands first so that it wins; an empty folder name leaves it as the only
    // candidate.
    QStringList out{QT_ITALIAN_RESOURCE};
    if (!translations_dir.isEmpty())
        out << QDir(translations_dir).filePath(QStringLiteral("qtbase_it.qm"));
    return out;
}

QString install_qt_italian(QCoreApplication &app, const QStringList &candidates)
{
    for (const QString &path : candidates) {
        // `app` owns the translator, which has to outlive this call because Qt keeps using it once
        // installed.
        auto *translator = new QTranslator(&app);
        // A file can load and yet hold no translations; it is passed over so that a later
        // candidate gets its turn.
        if (translator->load(path) && !translator->isEmpty()
            && QCoreApplication::installTranslator(translator))
            return path;
        delete translator;
    }
    return {};
}

QString install_qt_italian(QCoreApplication &app)
{
    return install_qt_italian(
        app, qt_italian_candidates(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

} // namespace orvalis
