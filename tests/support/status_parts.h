// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The status panel of a window and its values, found by their names.
#include <QLabel>
#include <QPushButton>

#include "gui/main_window.h"
#include "gui/status_panel.h"

namespace orvalis {

inline QWidget *status_panel_of(MainWindow &app) { return app.findChild<StatusPanel *>(); }
// "run_dot", "run_status", "report_file", "email_dot", "email_status",
// "recipient".
inline QLabel *status_part(MainWindow &app, const char *name)
{
    return status_panel_of(app)->findChild<QLabel *>(QLatin1String(name));
}
inline QPushButton *save_report_button(MainWindow &app)
{
    return status_panel_of(app)->findChild<QPushButton *>(QStringLiteral("save_report"));
}

} // namespace orvalis
