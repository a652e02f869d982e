// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Replacing a file in one step.
#include <QByteArray>
#include <QString>

#include <functional>

namespace orvalis {

// Writes `bytes` to `path` in one step: a new file is written beside it and
// moved over the old one, so a failure leaves any existing file untouched
// and nothing partial behind. Returns an empty string on success, otherwise
// the system's description of the failure. With `owner_only`, the file is
// readable and writable by its owner only (where permissions exist).
QString write_file_atomically(const QString &path, const QByteArray &bytes,
                              bool owner_only = false);

// The same with the bytes made a piece at a time: `produce` hands each piece
// to the function it is given, in order, and stops when that returns false
// (the write failed).
using PieceWriter = std::function<bool(const char *, qint64)>;
QString write_file_atomically(const QString &path,
                              const std::function<void(const PieceWriter &)> &produce,
                              bool owner_only = false);

} // namespace orvalis
