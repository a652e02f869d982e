// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Named colours shared by every screen (the core's tones get theirs in
// tones.h).
#include <QString>

namespace orvalis {

// Colours kept as "#rrggbb" text rather than QColor, so one value can be pasted into a style
// sheet, as the setup page does with BG for its body, or handed to helpers such as set_colors and
// style_button. Being inline, each is a single object shared by the sources that include it.
inline const QString BG = QStringLiteral("#f0f2f5");
inline const QString HDR_BG = QStringLiteral("#2c3e50");
inline const QString PANEL_BG = QStringLiteral("#1e2b38");
inline const QString DARK_BG = QStringLiteral("#1e2329");
inline const QString ROW_BG = QStringLiteral("#2d3748");
inline const QString ROW_OK = QStringLiteral("#1a3a2a");
inline const QString ROW_DOWN = QStringLiteral("#3a1a1a");
inline const QString C_OK = QStringLiteral("#2ecc71");
inline const QString C_ERR = QStringLiteral("#e74c3c");
inline const QString C_WARN = QStringLiteral("#f39c12");
inline const QString C_INFO = QStringLiteral("#3498db");
inline const QString C_HEAD = QStringLiteral("#9b59b6");
inline const QString C_MUTED = QStringLiteral("#95a5a6");
inline const QString LIGHT_TEXT = QStringLiteral("#ecf0f1");
inline const QString CAPTION_FG = QStringLiteral("#4a6278"); // captions on dark bands
inline const QString NOTE_GREY = QStringLiteral("#7f8c8d");
inline const QString WHITE = QStringLiteral("#ffffff");
// Goes with BTN_GREEN_ACTIVE: style_button takes the two as a pair for the start button.
inline const QString BTN_GREEN = QStringLiteral("#27ae60");
inline const QString BTN_GREEN_ACTIVE = QStringLiteral("#219a52");
inline const QString BTN_ORANGE = QStringLiteral("#e67e22");
inline const QString BTN_ORANGE_ACTIVE = QStringLiteral("#d35400");
// Has no BTN_RED beside it: the stop button pairs it with C_ERR.
inline const QString BTN_RED_ACTIVE = QStringLiteral("#c0392b");

} // namespace orvalis
