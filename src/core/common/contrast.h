// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Contrast between two colours as WCAG 2 measures it, and the colours of the
// ring that shows which button has the keyboard focus.
#include <QString>

namespace orvalis {

// The relative luminance of "#rrggbb", from 0 (black) to 1 (white); -1 for
// text that is not such a colour.
double relative_luminance(const QString &rgb);

// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter of the two: from 1 (the same
// luminance) to 21 (black on white); 0 when either is not "#rrggbb".
double contrast_ratio(const QString &a, const QString &b);

// The two tones a focus ring is drawn in.
inline const QString RING_DARK = QStringLiteral("#17202a");
inline const QString RING_LIGHT = QStringLiteral("#ffffff");

// The focus ring of a button in `button` on a page in `page`: `outer` along
// the button's edge, where the page meets it, and `inner` just inside, on
// the button's own colour. Each is the tone that stands out most from what
// it adjoins, at least 3:1 for any two colours.
struct FocusRing {
    QString outer;
    QString inner;
};
FocusRing focus_ring(const QString &page, const QString &button);

} // namespace orvalis
