// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Qt's own texts (dialog buttons, the save dialog, the entries' context
// menus) in Italian, like the rest of the program, whatever the system's
// language.
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace orvalis {

// The copy built into the program (the Windows build embeds it there).
inline const QString QT_ITALIAN_RESOURCE = QStringLiteral(":/i18n/qtbase_it.qm");

// Where Qt's Italian translation is looked for, in this order: the built-in
// copy, then `translations_dir` (Qt's translations folder).
QStringList qt_italian_candidates(const QString &translations_dir);

// Installs on `app` the first of `candidates` that loads as a translation
// and returns its path; returns an empty string when none does, and the
// program goes on with Qt's English texts.
QString install_qt_italian(QCoreApplication &app, const QStringList &candidates);
// The same with the candidates of Qt's own translations folder.
QString install_qt_italian(QCoreApplication &app);

} // namespace orvalis
