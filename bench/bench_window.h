// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's main window for benchmarks of the UI thread: MainApp on the
// current platform with its settings file in a temporary folder, shown at a
// given size, and the loopback addresses a run of n addresses watches.
#include <QApplication>
#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>

#include "gui/main_app.h"

namespace orvalis::bench {

struct BenchWindow {
    QTemporaryDir dir;
    QMainWindow window;
    MainApp *app = nullptr; // owned by `window`

    BenchWindow(int width, int height, AppSeams seams = {})
    {
        seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
        app = new MainApp(&window, std::move(seams));
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
    }
};

// 127.0.0.1 … 127.0.0.n
inline QStringList loopback_addresses(int n)
{
    QStringList ips;
    for (int i = 1; i <= n; ++i)
        ips << QStringLiteral("127.0.0.%1").arg(i);
    return ips;
}

} // namespace orvalis::bench
