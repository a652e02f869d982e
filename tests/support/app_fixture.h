// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A MainApp on a fresh window, with fake dialogs, a settable UI clock and the
// settings file in a temporary folder. Other seams may be passed in.
#include <QDate>
#include <QDateTime>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTime>

#include <memory>

#include "fake_dialogs.h"
#include "gui/main_app.h"

namespace orvalis {

struct AppFixture {
    QTemporaryDir dir;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    // What the app's now() returns; tests move it as they like.
    QDateTime clock{QDate(2025, 3, 5), QTime(14, 7, 9)};
    QMainWindow window;
    MainApp *app = nullptr; // owned by `window`

    explicit AppFixture(AppSeams seams = {})
    {
        seams.dialogs = dialogs;
        if (!seams.now)
            seams.now = [this] { return clock; };
        if (seams.config_file.isEmpty())
            seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
        app = new MainApp(&window, std::move(seams));
    }

    // A path inside the temporary folder.
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace orvalis
