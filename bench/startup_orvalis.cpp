// SPDX-License-Identifier: GPL-3.0-or-later

// The program's start-up as main does it, with the start-up probe watching
// the main window.
#include <QApplication>

#include "gui/app_identity.h"
#include "gui/main_window.h"
#include "startup_probe.h"

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    orvalis::set_application_identity();
    orvalis::MainWindow window;
    orvalis::bench::StartupProbe probe(&window);
    window.show();
    return qapp.exec();
}
