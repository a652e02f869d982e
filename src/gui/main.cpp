// SPDX-License-Identifier: GPL-3.0-or-later

// Orvalis: watches whether connectivity to several addresses stays unbroken.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "core/common/qt_translation.h"
#include "gui/app_identity.h"
#include "gui/main_window.h"
#include "gui/window_placement.h"

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    orvalis::set_application_identity();
    // Qt's own texts in Italian; without the translation they stay English.
    orvalis::install_qt_italian(qapp);
    orvalis::MainWindow window;
    orvalis::place_on_screen(window);
    window.show();
    qapp.exec();
    // Workers, watcher and e-mail threads never hold the process open: end it
    // here instead of unwinding while they may still run.
    std::fflush(nullptr);
    std::_Exit(0);
}
