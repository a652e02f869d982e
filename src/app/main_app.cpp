/*
 * Sets up the application object on its main window: dialogs first, then the tabs, then the
 * configuration. Dialogs and clock come from the seams when given, otherwise from Qt, and post
 * hands work to the object's own thread.
 */
#include "app/main_app.h"

#include <QMainWindow>
#include <QMetaObject>

namespace orvalis {

MainApp::MainApp(QMainWindow *root_window, AppSeams seams)
    : QObject(root_window), root(root_window), seams_(std::move(seams))
{
    // Read from seams_, because the parameter has already been moved from.
    dialogs_ = seams_.dialogs ? seams_.dialogs : std::make_shared<QtDialogs>(root);
    _build_ui();
    _load_config();
}

MainApp::~MainApp() = default;

void MainApp::_build_ui()
{
    // TODO(app shell): header, footer, status panel, tabs
    _build_tab_test();
    _build_tab_email();
    _build_tab_activity();
}

void MainApp::_build_status_panel() {}
void MainApp::_set_test_status(const QString &, const QString &, const QString &) {}
void MainApp::_set_email_status(const QString &, const QString &, const QString &) {}
void MainApp::_on_tab_change(int) {}
void MainApp::_bind_mw_tab1() {}
void MainApp::_unbind_mw_tab1() {}
bool MainApp::eventFilter(QObject *watched, QEvent *event) { return QObject::eventFilter(watched, event); }

void MainApp::post(std::function<void()> f)
{
    // Queued even on this object's own thread, so f runs from the event loop and not inside post.
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

QDateTime MainApp::now() const
{
    return seams_.now ? seams_.now() : QDateTime::currentDateTime();
}

} // namespace orvalis
