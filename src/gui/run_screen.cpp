// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/run_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "gui/main_app.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

// Applies run changes to the widgets MainApp holds: locking the form, recolouring the pause button
// and renaming the activity tab. The form's widgets go through this null check, so a missing one
// is skipped.
void set_enabled(QWidget *w, bool enabled)
{
    if (w)
        w->setEnabled(enabled);
}

void lock_run_form(MainApp &app, bool locked)
{
    for (QLineEdit *e : app.ip_entries_w)
        set_enabled(e, !locked);
    // The explicit QWidget pointer type lets entries, spin box and button share one loop.
    const std::initializer_list<QWidget *> others{app.logfile_entry, app.duration_entry, app._spin,
                                                  app.start_btn};
    for (QWidget *w : others)
        set_enabled(w, !locked);
}

void show_pause_look(QPushButton *button, const ButtonLook &look)
{
    button->setText(look.caption);
    // The run buttons' look (see the test tab), recoloured.
    style_button(button, look.background, 11, 22, 9, look.active_background);
}

void show_activity_caption(MainApp &app, ActivityMark mark)
{
    // The tab is found by position, so ACTIVITY_TAB must match the order in which tabs are added.
    app.notebook->setTabText(ACTIVITY_TAB, activity_caption(mark));
}

} // namespace orvalis
