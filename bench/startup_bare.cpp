// SPDX-License-Identifier: GPL-3.0-or-later

// The baseline for start-up: a bare Qt main window of the program's size;
// with "--label", one line of text in it, so that the font database is
// loaded as in any window that shows text.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "startup_probe.h"

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    QMainWindow window;
    orvalis::bench::StartupProbe probe(&window);
    window.resize(980, 900);
    if (argc > 1 && QByteArray(argv[1]) == "--label")
        window.setCentralWidget(new QLabel(QStringLiteral("Orvalis"), &window));
    window.show();
    return qapp.exec();
}
