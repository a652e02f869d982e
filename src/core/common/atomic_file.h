#pragma once
// Replacing a file in one step.
#include <QByteArray>
#include <QString>

namespace orvalis {

// Writes `bytes` to `path` in one step: a new file is written beside it and
// moved over the old one, so a failure leaves any existing file untouched
// and nothing partial behind. Returns an empty string on success, otherwise
// the system's description of the failure. With `owner_only`, the file is
// readable and writable by its owner only (where permissions exist).
QString write_file_atomically(const QString &path, const QByteArray &bytes,
                              bool owner_only = false);

} // namespace orvalis
