// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/atomic_file.h"

#include <QSaveFile>

namespace orvalis {

QString write_file_atomically(const QString &path, const QByteArray &bytes, bool owner_only)
{
    return write_file_atomically(
        path, [&](const PieceWriter &write) { write(bytes.constData(), bytes.size()); },
        owner_only);
}

QString write_file_atomically(const QString &path,
                              const std::function<void(const PieceWriter &)> &produce,
                              bool owner_only)
{
    QSaveFile file(path);
    // QSaveFile::commit() does not notice a failure of the final flush of
    // its buffer (a full disk, a size limit) and would then move a truncated
    // file over the old one: write unbuffered and check every write. A short
    // write is retried, so that a real failure ends with the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (owner_only)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString err;
    produce([&](const char *p, qint64 size) {
        for (qint64 done = 0; err.isEmpty() && done < size;) {
            const qint64 n = file.write(p + done, size - done);
            if (n <= 0)
                err = file.errorString();
            done += n;
        }
        return err.isEmpty();
    });
    if (!err.isEmpty()) {
        file.cancelWriting();
        file.commit(); // removes the new file; the old one stays
        return err;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace orvalis
