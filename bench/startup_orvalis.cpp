// SPDX-License-Identifier: GPL-3.0-or-later

// The program's start-up as main does it, with the start-up probe watching
// the main window. Once idle it opens the tabs not in view, each for the
// first time, and reports how long each took to build and paint.
#include <QApplication>
#include <QTabWidget>

#include "gui/app_identity.h"
#include "gui/main_window.h"
#include "startup_probe.h"

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    orvalis::set_application_identity();
    orvalis::MainWindow window;
    orvalis::bench::StartupProbe probe(&window, [&window] {
        auto *tabs = window.findChild<QTabWidget *>();
        for (int i = 1; tabs && i < tabs->count(); ++i) {
            const qint64 t0 = orvalis::bench::monotonic_ns();
            tabs->setCurrentIndex(i);
            window.repaint();
            std::printf("OPENED %d %lld\n", i, (long long)(orvalis::bench::monotonic_ns() - t0));
        }
        std::fflush(stdout);
    });
    window.show();
    return qapp.exec();
}
