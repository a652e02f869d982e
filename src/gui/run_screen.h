// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What run control and run completion change on screen, shared by both.
#include "core/monitor/run_looks.h"

class QPushButton;
class QWidget;

namespace orvalis {

class MainApp;

// The activity tab's index in the notebook.
inline constexpr int ACTIVITY_TAB = 2;

// Enables or disables `w` when there is one.
void set_enabled(QWidget *w, bool enabled);
// Locks (or unlocks) the test form: address fields, report name, duration,
// address count and the start button.
void lock_run_form(MainApp &app, bool locked);
// Caption and colours of the pause button.
void show_pause_look(QPushButton *button, const ButtonLook &look);
// Caption of the activity tab.
void show_activity_caption(MainApp &app, ActivityMark mark);

} // namespace orvalis
