// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace orvalis {

// Strict UTF-8 decoding: empty on any invalid
// sequence (truncated, overlong, surrogates, beyond U+10FFFF). A leading
// byte-order mark is kept as U+FEFF.
std::optional<QString> decode_utf8_strict(const QByteArray &bytes);

} // namespace orvalis
