// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/decimal_text.h"

namespace orvalis {

std::optional<DecimalParts> split_decimal(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Both helpers advance the shared `i` and return what they passed over, perhaps nothing, so
    // the order of the calls below is the grammar.
    const auto sign = [&] {
        const qsizetype from = i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        return text.sliced(from, i - from);
    };
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return text.sliced(from, i - from);
    };

    // "-12.5e+3" splits into "-", "12", "5", "+" and "3".
    DecimalParts p;
    p.sign = sign();
    p.whole = digits();
    if (i < n && text[i] == u'.') {
        ++i;
        p.fraction = digits();
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        p.exponent_sign = sign();
        p.exponent = digits();
        // An exponent mark needs digits: "1e" and "1e+" are refused, while "1." passes.
        if (p.exponent.isEmpty())
            return std::nullopt;
    }
    // Anything left over, such as a space or a second point, refuses the whole text.
    if (i != n)
        return std::nullopt;
    return p;
}

} // namespace orvalis
