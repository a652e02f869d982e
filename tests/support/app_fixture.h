// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A main window with fake dialogs, a settable UI clock and the settings file
// in a temporary folder. Other seams may be passed in.
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <memory>

#include "fake_dialogs.h"
#include "gui/main_window.h"

namespace orvalis {

struct AppFixture {
    QTemporaryDir dir;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    // What the window's now() returns; tests move it as they like.
    QDateTime clock{QDate(2025, 3, 5), QTime(14, 7, 9)};
    MainWindow window;
    MainWindow *app = &window;

    explicit AppFixture(AppSeams seams = {}) : window(with_defaults(std::move(seams))) {}

    // A path inside the temporary folder.
    QString path(const QString &name) const { return dir.filePath(name); }

private:
    AppSeams with_defaults(AppSeams seams)
    {
        seams.dialogs = dialogs;
        if (!seams.now)
            seams.now = [this] { return clock; };
        if (seams.config_file.isEmpty())
            seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
        return seams;
    }
};

} // namespace orvalis
