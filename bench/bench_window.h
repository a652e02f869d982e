// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's main window for benchmarks of the UI thread: MainWindow on the
// current platform with its settings file in a temporary folder, shown at a
// given size, and the loopback addresses a run of n addresses watches.
#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include "gui/main_window.h"

namespace orvalis::bench {

// The seams with the settings file in `dir`.
inline AppSeams in_dir(const QTemporaryDir &dir, AppSeams seams)
{
    seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
    return seams;
}

struct BenchWindow {
    QTemporaryDir dir;
    MainWindow window;
    MainWindow *app = &window;

    BenchWindow(int width, int height, AppSeams seams = {}) : window(in_dir(dir, std::move(seams)))
    {
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
    }
};

// 127.0.0.1 … 127.0.0.n
inline QStringList loopback_addresses(int n)
{
    QStringList addresses;
    for (int i = 1; i <= n; ++i)
        addresses << QStringLiteral("127.0.0.%1").arg(i);
    return addresses;
}

} // namespace orvalis::bench
