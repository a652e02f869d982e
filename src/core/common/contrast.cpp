// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/contrast.h"

#include <algorithm>
#include <cmath>

namespace orvalis {

namespace {

// One sRGB channel, 0..255, as linear light.
double linear(int channel)
{
    const double c = channel / 255.0;
    // The sRGB curve is a straight line near black and a power above it; channel 10 (about 0.039)
    // still takes the line, 11 (about 0.043) the power.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int hex_digit(QChar c)
{
    // Compared as a plain code unit, so digits of other scripts give -1.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The tone of the two that stands out more from `against`.
QString clearer_tone(const QString &against)
{
    // A tie goes to the dark tone, also when `against` is no valid colour and both ratios are 0.
    return contrast_ratio(RING_DARK, against) >= contrast_ratio(RING_LIGHT, against) ? RING_DARK
                                                                                     : RING_LIGHT;
}

} // namespace

double relative_luminance(const QString &rgb)
{
    if (rgb.size() != 7 || rgb.at(0) != QLatin1Char('#'))
        return -1;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        // For "#17202a" the first round reads '1' and '7': 1 * 16 + 7 = 23.
        const int hi = hex_digit(rgb.at(1 + 2 * i));
        const int lo = hex_digit(rgb.at(2 + 2 * i));
        if (hi < 0 || lo < 0)
            return -1;
        channels[i] = hi * 16 + lo;
    }
    return 0.2126 * linear(channels[0]) + 0.7152 * linear(channels[1])
           + 0.0722 * linear(channels[2]);
}

double contrast_ratio(const QString &a, const QString &b)
{
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    // The -1 of a malformed colour must not reach the division below, where it would give a
    // meaningless ratio.
    if (la < 0 || lb < 0)
        return 0;
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

FocusRing focus_ring(const QString &page, const QString &button)
{
    return {clearer_tone(page), clearer_tone(button)};
}

} // namespace orvalis
