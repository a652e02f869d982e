// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The application object: owns the main window's widgets, the state of the
// current run and the form values. Its member functions are defined in the
// file named for the screen or step they build:
//   main_app_window.cpp        window, wheel rule, UI channel, the run shown
//   main_app_test_tab.cpp      test configuration tab
//   main_app_status_table.cpp  live status table
//   main_app_run.cpp           form check, start, pause, stop (the run is the
//                              controller's)
//   main_app_completion.cpp    end of a run
//   main_app_report.cpp        report file
//   main_app_email.cpp         result e-mail
// The status panel, the e-mail settings tab and the activity tab are classes
// of their own (status_panel.h, email_settings_page.h, activity_page.h). The
// logic they call lives in the core library (src/core).
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "core/common/dialogs.h"
#include "core/common/ui_channel.h"
#include "core/common/wheel.h"
#include "core/log/log_tag.h"
#include "core/monitor/run_controller.h"
#include "core/monitor/run_looks.h"
#include "core/monitor/run_model.h"
#include "core/monitor/worker.h"
#include "core/report/smtp_settings.h"
#include "core/report/unsaved_report.h"
#include "core/setup/ip_fields.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimer;
class QWidget;

namespace orvalis {

class ActivityPage;
class EmailSettingsPage;
class RunTimeline;
class SmtpClient;
class StatusPanel;
class StatusTableModel;
class StatusTableView;

// What tests replace. Every member left empty gets the real thing.
struct AppSeams {
    std::shared_ptr<Dialogs> dialogs; // modal boxes
    ProbeFn probe; // ping_host
    std::optional<WorkerClock> clock; // worker clocks and sleep
    std::function<QDateTime()> now; // wall clock of the UI thread
    QString config_file; // settings file path
    QList<QSslCertificate> smtp_trusted_cas; // trust these instead of the system store
    std::optional<int> smtp_timeout_ms; // SMTP connect/read/write limit
};

class MainApp : public QObject {
    Q_OBJECT
public:
    explicit MainApp(QMainWindow *root, AppSeams seams = {});
    ~MainApp() override;

    // ---- app: window and status panel ----
    void _build_ui();
    // The status panel's two columns (see StatusPanel). `logfile_color`
    // (C_MUTED when empty) colours the report-path line: a report that could
    // not be written is told there in C_ERR.
    void _set_test_status(const QString &text, const QString &color, const QString &logfile = {},
                          const QString &logfile_color = {});
    void _set_email_status(const QString &text, const QString &color, const QString &dest = {});
    void _on_tab_change(int index);
    void _bind_mw_tab1();
    void _unbind_mw_tab1();
    bool wheel_rule_armed() const { return mw_bound_; }

    // ---- app: activity tab ----
    // A line in the activity log (ActivityPage::append).
    void log(const QString &message, LogTag tag = LogTag::info);
    ActivityPage &activity() { return *activity_; }
    const ActivityPage &activity() const { return *activity_; }

    // ---- setup: test configuration tab and live table ----
    void _build_tab_test();
    void _sec_count();
    void _sec_ip_fields();
    void _sec_params();
    void _sec_buttons();
    void _sec_cards();
    void _sec_result();
    QGroupBox *_lf(const QString &title);
    void _refresh_ip_fields();
    void _sync_scroll();
    // Scrolls the first tab's page by whole units (a tenth of the visible
    // height); positive is down. Never past either end.
    void _scroll_tab1_units(int units);
    // Builds the table afresh, with a new timeline for a run of
    // `duration_sec` seconds (none given: not drawn to scale).
    void _build_cards(const QStringList &ips,
                      double duration_sec = std::numeric_limits<double>::infinity());
    void _update_card(const QString &ip, const StatusRowLook &look);
    // The row of the probe's address after the probe, and its end.
    void _show_probe(const ProbeResult &r);
    void _show_final(const QString &ip, const IpStats &stats, const TimePoint &end);
    // One probe of `ip`, sent at `sent_at` seconds of active time, on its
    // row's timeline strip.
    void _update_timeline(const QString &ip, double sent_at, bool ok);
    // Moves the timelines' marker to the run's active time now.
    void _tick_timeline();
    // The run ended at `end`: the strips stay with the final table, without
    // the marker, until the next run replaces them.
    void _finish_timeline(const TimePoint &end);
    // Form values, read from their widgets.
    int ip_count_var() const;
    QStringList ip_vars() const;
    QString logfile_var() const;
    QString duration_var() const;

    // ---- monitor: run control and completion (the run itself is the
    // controller's; these show it) ----
    std::optional<QStringList> _validate();
    void start_test();
    void toggle_pause();
    void stop_test();
    void _connect_run();
    void _show_run_state(RunState state);
    void _show_run_end(const RunEnd &end);

    // ---- report ----
    // Writes the report the run could not write to a place chosen in the
    // save dialog, then sends it as the run's result e-mail would have been
    // when the e-mail box is ticked.
    void _save_report_as();
    // The closing e-mail step for the finished run in `session`, or for `run`.
    void _closing_email_step(const QString &logfile_path);
    void _closing_email_step(const QString &logfile_path, const RunSnapshot &run);
    static QString _build_email_body(const RunSnapshot &run);
    static std::unique_ptr<SmtpClient> _connect_smtp(const SmtpSettings &s, bool test_only = false);

    // ---- settings: the e-mail tab, its SMTP test and the settings file ----
    EmailSettingsPage &email() { return *email_; }

    // ---- helpers ----
    // Queues `f` on the UI thread (first in, first out); safe from any thread.
    // Dropped once the app is gone.
    void post(std::function<void()> f);
    // The app's one channel to the UI thread, for threads that may outlive it.
    std::shared_ptr<UiChannel> channel() const { return channel_; }
    QDateTime now() const;
    Dialogs &dialogs() { return *dialogs_; }
    const AppSeams &seams() const { return seams_; }

    // The run, its records and the report it could not write.
    RunController &controller() { return *controller_; }
    RunSession &session() { return controller_->session(); }
    const RunSession &session() const { return controller_->session(); }
    const UnsavedReport &unsaved_report() const { return controller_->unsaved_report(); }

    // ---- members named after the screen they belong to ----
    QMainWindow *root = nullptr;

    QTabWidget *notebook = nullptr;
    QWidget *tab1 = nullptr;
    QWidget *header_band = nullptr;
    QWidget *footer = nullptr;

    // test configuration tab
    QScrollArea *_tab1_canvas = nullptr;
    QWidget *body = nullptr;
    QSpinBox *_spin = nullptr;
    QPushButton *_refresh_btn = nullptr;
    QGroupBox *ip_outer = nullptr;
    QList<QLineEdit *> ip_entries_w;
    QLineEdit *logfile_entry = nullptr;
    QLineEdit *duration_entry = nullptr;
    QPushButton *start_btn = nullptr;
    QPushButton *pause_btn = nullptr;
    QPushButton *stop_btn = nullptr;
    QGroupBox *cards_outer = nullptr;
    QLabel *result_label = nullptr;
    // The live table: its rows and the view that shows them in cards_outer,
    // both made by the first _build_cards.
    StatusTableModel *status_model = nullptr;
    StatusTableView *status_view = nullptr;
    // The current (or last) run's timeline, drawn by the rows' strips; its
    // marker moves on the timer's ticks while the run goes on.
    std::shared_ptr<RunTimeline> run_timeline;
    QTimer *_timeline_timer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppSeams seams_;
    std::shared_ptr<UiChannel> channel_;
    std::shared_ptr<Dialogs> dialogs_;
    RunController *controller_ = nullptr;
    StatusPanel *status_panel_ = nullptr;
    ActivityPage *activity_ = nullptr; // the notebook's third tab
    bool mw_bound_ = false;
    EmailSettingsPage *email_ = nullptr; // the second tab
};

} // namespace orvalis
