// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window: title band, tabs, status panel and footer. It creates
// the pages and the run controller and connects them: the test setup page
// asks for a run, the controller runs it, and its states and results go to
// the pages that show them. The pages are classes of their own
// (setup_page.h, email_settings_page.h, activity_page.h,
// status_panel.h); the logic they call lives in the core library.
#include <QAccessible>
#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/common/dialogs.h"
#include "core/common/ui_channel.h"
#include "core/log/log_tag.h"
#include "core/monitor/worker.h"
#include "core/report/browser_sign_in.h"
#include "core/run/run_controller.h"
#include "core/run/run_looks.h"

class QTabWidget;

namespace orvalis {

class ActivityPage;
class EmailSettingsPage;
class StatusPanel;
class SetupPage;

// Object names of the window's own parts.
namespace main_window {
inline const QString TABS = QStringLiteral("tabs");
inline const QString HEADER = QStringLiteral("header_band");
inline const QString FOOTER = QStringLiteral("footer");
} // namespace main_window

// The tabs' order in the notebook.
inline constexpr int SETUP_TAB = 0;
inline constexpr int EMAIL_TAB = 1;
inline constexpr int ACTIVITY_TAB = 2;

// What tests replace. Every member left empty gets the real thing.
struct AppSeams {
    std::shared_ptr<Dialogs> dialogs; // modal boxes
    ProbeFn probe; // ping_host
    std::optional<WorkerClock> clock; // worker clocks and sleep
    std::function<QDateTime()> now; // wall clock of the UI thread
    QString config_file; // settings file path
    QList<QSslCertificate> smtp_trusted_cas; // trust these instead of the system store
    std::optional<int> smtp_timeout_ms; // SMTP connect/read/write limit
    BrowserSignInSeams sign_in; // the OAuth sign-in's browser and time limit
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppSeams seams = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The pages.
    SetupPage &setup_page() { return *setup_; }
    const SetupPage &setup_page() const { return *setup_; }
    EmailSettingsPage &email(); // built and its settings file read, if not yet
    ActivityPage &activity() const; // built, if not yet
    StatusPanel &status_panel() { return *status_panel_; }

    // The run buttons' work, as the buttons and their keys do it.
    void start_run(); // the form and the e-mail checked, then the run
    void toggle_pause();
    void stop_run();

    // The run, its live table and the report it could not write.
    RunController &controller() { return *controller_; }
    const UnsavedReport &unsaved_report() const { return controller_->unsaved_report(); }

    // The window's one channel to the UI thread, for threads that may
    // outlive it.
    std::shared_ptr<UiChannel> channel() const { return channel_; }
    QDateTime now() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    // While an accessibility client listens, the tabs not in view are built
    // just after the first paint (or as soon as one starts listening), so it
    // finds every control from the start; otherwise each tab is built when
    // first opened.
    void build_hidden_tabs_for_a_listener();
    void connect_pages();
    void connect_run();
    void start_plan(RunPlan plan);
    // The result e-mail found the OAuth sign-in refused: the question
    // whether to sign in again now.
    void offer_sign_in();
    // The status panel's lines for the last run's report: its end and
    // verdict, and where the report went.
    void show_report_outcome(const ReportWrite &written);
    void show_run_state(RunState state);
    void show_run_end(const RunEnd &end);
    void show_activity_caption(ActivityMark mark);
    void save_report_as();
    void tab_changed(int index);
    void bind_wheel();
    void unbind_wheel();

    AppSeams seams_;
    std::shared_ptr<UiChannel> channel_;
    std::shared_ptr<Dialogs> dialogs_;
    RunController *controller_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    SetupPage *setup_ = nullptr;
    EmailAccount *email_account_ = nullptr; // a child: the settings file and the sign-in
    EmailSettingsPage *email_ = nullptr;
    ActivityPage *activity_ = nullptr;
    StatusPanel *status_panel_ = nullptr;
    TimePoint last_end_; // of the last run
    Verdict last_verdict_;
    bool wheel_bound_ = false;
    bool painted_ = false;
    std::unique_ptr<QAccessible::ActivationObserver> accessibility_observer_;
};

} // namespace orvalis
