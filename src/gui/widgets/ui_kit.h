// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small helpers for building the screens the same way everywhere: the two
// font families, widths in characters, colours and the look of buttons.
#include <QFont>
#include <QMargins>
#include <QString>
#include <QStringList>

#include <functional>

#include <initializer_list>

class QFrame;
class QGroupBox;
class QKeySequence;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvalis {

class ElidedLabel;

// The proportional ("Helvetica") and fixed-pitch ("Courier") fonts at a size
// in points. Each names the families that systems really have, in this
// order, narrowed to those installed here: Arial (Windows, macOS), Liberation
// Sans, Nimbus Sans, DejaVu Sans; Courier New, Liberation Mono, Nimbus Mono
// PS, DejaVu Sans Mono. Then come the symbol and emoji families (Segoe UI
// Symbol and Segoe UI Emoji on Windows, then those of macOS and Linux), so a
// symbol the text's family lacks is looked for there first. The same code on
// every system; only what is installed differs.
QFont helvetica(int points, bool bold = false, bool italic = false);
QFont courier(int points, bool bold = false);

// The families those fonts ask for, as installed here (the whole list of
// candidates when none of its text families is).
QStringList sans_families();
QStringList mono_families();

// The width of `chars` average characters ("0") of `font`, in pixels.
int char_width(const QFont &font, int chars);

// Text colour and, when `bg` is given, a filled background. Empty leaves a
// colour as it is.
void set_colors(QWidget *w, const QString &fg, const QString &bg = {});

// The colour a widget's text is drawn in, as "#rrggbb".
QString text_color(const QWidget *w);
// The colour a widget's background is filled with, as "#rrggbb".
QString background_color(const QWidget *w);

// A label with the given font and colours. It shows its text as plain text,
// never as markup.
QLabel *make_label(const QString &text, const QFont &font, const QString &fg, const QString &bg,
                   QWidget *parent);

// A one-line label for a state or a result, which may start with a symbol
// ("✔  Salvato", "⏸ Test in pausa"): as high as a line of `font` whatever
// font draws the symbol, its text cut with "…" where it is too long for its
// place (ElidedLabel). Plain text, never markup.
ElidedLabel *make_line_label(const QString &text, const QFont &font, const QString &fg,
                             const QString &bg, QWidget *parent);

// `text` as a tooltip shows it as typed: text that Qt would take for markup
// becomes a paragraph holding it escaped.
QString plain_tooltip_text(const QString &text);

// Sets `text` as the widget's tooltip, shown as typed: text that Qt would
// take for markup goes as a paragraph holding it escaped.
void set_plain_tooltip(QWidget *w, const QString &text);

// A full-width band in `bg` that keeps its natural height when the window
// is resized.
QFrame *make_band(const QString &bg, QWidget *parent);

// The width of a button's border, which its focus ring covers.
inline constexpr int BUTTON_BORDER_PX = 2;

// The common button look: white bold Helvetica text on `bg`, a raised border
// BUTTON_BORDER_PX wide, a darker pressed colour, inner padding `pad_x` left
// and right and `pad_y` above and below, a pointing-hand cursor. The
// accessible name is the button's text without its leading symbol.
// `active_bg`, when given, is the background under the pointer and while
// pressed. Calling it again recolours the button. A CaptionButton draws its
// focus ring over the border (no size changes with the focus).
void style_button(QPushButton *b, const QString &bg, int points = 9, int pad_x = 12, int pad_y = 5,
                  const QString &active_bg = {});

// Holds the size of a widget whose text changes with the state: a longer
// caption must not move its neighbours. `set_text` is called with each of `texts` in turn and then
// with `current`; the widget keeps the largest height (and, with `width`,
// the largest width) it asked for.
void hold_size(QWidget *w, const std::function<void(const QString &)> &set_text,
               const QStringList &texts, const QString &current, bool width);

// A key for `button` that works anywhere in `window` (whatever tab or field
// has the focus) and presses the button when it is enabled. The button's
// tooltip and accessible description say what it does and its key:
// "{what} (F5)" and "{what}. Tasto: F5".
void add_window_key(QWidget *window, QPushButton *button, const QKeySequence &key,
                    const QString &what);

// The width of the ring that shows the keyboard focus.
inline constexpr int FOCUS_RING_PX = 2;

// Style-sheet rules that give entries a FOCUS_RING_PX C_INFO frame while
// they have the keyboard focus, and keep their size when it comes and goes.
// They go on the pages that hold entries: a style sheet on the whole window
// makes Qt match rules for each of its widgets, and overrides the colours
// set on the widgets it does not style.
QString entry_focus_rules();

// A single-line entry `chars` average characters wide in Helvetica 10 (plus
// its frame and text margins), named for accessibility.
QLineEdit *text_entry(const QString &text, int chars, const QString &accessible_name,
                      QWidget *parent = nullptr);

// "💾  Salva attività" -> "Salva attività": the words of a caption without a
// leading symbol and surrounding space.
QString caption_words(const QString &text);

// Shows `text` in a status label, in `color`.
void show_status(QLabel *label, const QString &text, const QString &color);

// A group box whose title has one space either side, in Helvetica 10 bold,
// colour HDR_BG, on the page background.
QGroupBox *titled_group(const QString &words);

// `w` inside a transparent holder with margins `m` around it, aligned as
// `align` in the space the holder gets.
QWidget *with_margins(QWidget *w, const QMargins &m, Qt::Alignment align = Qt::AlignLeft);

// Style-sheet rules for group boxes matched by `selector` ("QGroupBox" or
// "QGroupBox#name"): page background, thin grey border with round corners,
// title in HDR_BG set into the top border.
QString group_box_rules(const QString &selector);

// When a tab page makes its widgets: at once, or when it is first shown or
// used (the window paints sooner without the tabs nobody has looked at).
enum class PageStart { now, when_needed };

} // namespace orvalis
