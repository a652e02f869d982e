// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/tones.h"

#include "gui/palette.h"

namespace orvalis {

// Turns tones and log tags into palette colours, one switch for each place a colour is used. The
// functions are plain lookups that share no state and can be called in any order. A tone may look
// different from place to place: running is C_WARN as text, BTN_RED_ACTIVE on the bar and
// BTN_GREEN on a button.
QString tone_color(Tone tone)
{
    switch (tone) {
    case Tone::plain:
        return LIGHT_TEXT;
    case Tone::muted:
        return C_MUTED;
    case Tone::waiting:
    case Tone::running:
    case Tone::paused:
        return C_WARN;
    case Tone::ok:
        return C_OK;
    case Tone::failed:
        return C_ERR;
    }
    // With no default label above, a compiler can warn when a new tone is left out of the switch.
    return LIGHT_TEXT;
}

QString row_background(Tone tone)
{
    switch (tone) {
    case Tone::ok:
        return ROW_OK;
    case Tone::failed:
        return ROW_DOWN;
    default:
        return ROW_BG;
    }
}

QString bar_background(Tone tone)
{
    switch (tone) {
    case Tone::paused:
        return BTN_ORANGE;
    case Tone::ok:
        return BTN_GREEN;
    case Tone::running:
    case Tone::failed:
        return BTN_RED_ACTIVE;
    default:
        return HDR_BG;
    }
}

ButtonColors button_colors(Tone tone)
{
    switch (tone) {
    case Tone::ok:
    case Tone::running:
        return {BTN_GREEN, BTN_GREEN_ACTIVE};
    case Tone::paused:
        return {BTN_ORANGE, BTN_ORANGE_ACTIVE};
    case Tone::failed:
        return {C_ERR, BTN_RED_ACTIVE};
    default:
        // The active colour stays empty for the tones not named above.
        return {C_INFO, QString()};
    }
}

TagStyle tag_style(LogTag tag)
{
    switch (tag) {
    case LogTag::ok:
        return {C_OK, false};
    case LogTag::error:
        return {C_ERR, false};
    case LogTag::warning:
        return {C_WARN, false};
    case LogTag::header:
        return {C_HEAD, true};
    case LogTag::info:
        break;
    }
    return {C_INFO, false};
}

} // namespace orvalis
