// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/utf8.h"

#include <QStringDecoder>

namespace orvalis {

// Decodes the bytes in one stateless pass, so a sequence cut short at the end counts as an error,
// and any error discards the whole text.
std::optional<QString> decode_utf8_strict(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless
                                                     | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace orvalis
