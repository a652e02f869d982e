// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The colours of the core's tones and of the log's tags, from the palette:
// the core says what a value means, the window how it looks.
#include <QString>

#include "core/common/tone.h"
#include "core/log/log_tag.h"

namespace orvalis {

// The colour of text in `tone`: status lines, the table's cells, verdicts.
QString tone_color(Tone tone);
// The background of a status table row whose status is in `tone`: ROW_OK
// after a success, ROW_DOWN after a failure, ROW_BG otherwise.
QString row_background(Tone tone);
// The background of the activity tab's status bar in `tone` (its text is
// white).
QString bar_background(Tone tone);

// A button's background in `tone`, and under the pointer or pressed.
struct ButtonColors {
    QString background;
    QString active;
};
ButtonColors button_colors(Tone tone);

// Colour and weight of a log line's tag (Courier 9 for all; bold only for
// header).
struct TagStyle {
    QString color; // #rrggbb
    bool bold = false;
};
TagStyle tag_style(LogTag tag);

} // namespace orvalis
