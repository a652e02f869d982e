// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The status panel of a window and its values, found by their names.
#include <QLabel>
#include <QPushButton>

#include "gui/main_window.h"
#include "gui/status_panel.h"

namespace orvalis {

inline QWidget *status_panel_of(MainWindow &app) { return app.findChild<StatusPanel *>(); }
// One of the status_panel names of a label.
inline QLabel *status_part(MainWindow &app, const QString &name)
{
    return status_panel_of(app)->findChild<QLabel *>(name);
}
inline QPushButton *save_report_button(MainWindow &app)
{
    return status_panel_of(app)->findChild<QPushButton *>(status_panel::SAVE_REPORT_BUTTON);
}

} // namespace orvalis
