/*
 * Answers each dialog request without showing a box: errors vanish, questions get "no", save
 * requests look cancelled.
 */
#include "app/dialogs.h"

namespace orvalis {

void QtDialogs::error_box(const QString &, const QString &) {}
bool QtDialogs::yes_no_box(const QString &, const QString &) { return false; }
QString QtDialogs::save_file_dialog(const QString &, const QString &, const QString &,
                                    const QList<FileFilter> &) { return {}; }

} // namespace orvalis
