#pragma once
// A shown main window with MainApp, with boxes answered by a fake and the
// settings file in a temporary folder.
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/main_app.h"

namespace orvalis::test {

class SilentDialogs : public Dialogs {
public:
    void error_box(const QString &title, const QString &text) override { errors << title + ": " + text; }
    bool yes_no_box(const QString &, const QString &) override { return false; }
    QString save_file_dialog(const QString &, const QString &, const QString &,
                             const QList<FileFilter> &) override { return {}; }
    QStringList errors;
};

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> root = std::make_unique<QMainWindow>();
    std::shared_ptr<SilentDialogs> dialogs = std::make_shared<SilentDialogs>();
    MainApp *app = nullptr;

    explicit Window(QSize size = {980, 900})
    {
        AppSeams seams;
        seams.dialogs = dialogs;
        seams.config_file = dir.filePath(QStringLiteral("orvalis_config.json"));
        app = new MainApp(root.get(), seams);
        root->resize(size);
        root->show();
        if (!QTest::qWaitForWindowExposed(root.get()))
            qWarning("window not exposed");
        app->_sync_scroll();
    }
    ~Window()
    {
        root.reset(); // MainApp is a child of the window
    }
};

} // namespace orvalis::test
