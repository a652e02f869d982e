// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A MainApp with its settings file in a temporary directory, a fixed clock
// and fake dialogs.
#include <QDateTime>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "fake_dialogs.h"
#include "gui/main_app.h"

namespace orvalis {

inline const QDateTime FIXED_NOW(QDate(2025, 3, 5), QTime(14, 7, 9));

struct SettingsApp {
    QTemporaryDir dir;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    QMainWindow window;
    std::unique_ptr<MainApp> app;

    // With `file_before_start`, that file is in place when the program starts.
    explicit SettingsApp(const std::optional<QByteArray> &file_before_start = std::nullopt)
    {
        if (file_before_start)
            write(*file_before_start);
        AppSeams seams;
        seams.dialogs = dialogs;
        seams.now = [] { return FIXED_NOW; };
        seams.config_file = path();
        app = std::make_unique<MainApp>(&window, seams);
    }

    QString path() const { return dir.filePath(QStringLiteral("orvalis_config.json")); }

    void write(const QByteArray &bytes) const
    {
        QFile f(path());
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray read() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    MainApp *operator->() const { return app.get(); }
};

} // namespace orvalis
