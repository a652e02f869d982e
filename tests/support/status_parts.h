// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The status panel of a window and its values, found by their names.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include "gui/main_app.h"
#include "gui/status_panel.h"

namespace orvalis {

inline QWidget *status_panel_of(MainApp &app) { return app.root->findChild<StatusPanel *>(); }
// "test_dot", "test_status", "report_file", "email_dot", "email_status",
// "recipient".
inline QLabel *status_part(MainApp &app, const char *name)
{
    return status_panel_of(app)->findChild<QLabel *>(QLatin1String(name));
}
inline QPushButton *save_report_button(MainApp &app)
{
    return status_panel_of(app)->findChild<QPushButton *>(QStringLiteral("save_report"));
}

} // namespace orvalis
