// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One monitoring run from start to result e-mail, free of widgets: it starts
// the address workers, counts pauses, ends the run, writes the report and
// sends the result e-mail, and tells what happens through typed signals on
// its own thread. It also keeps what the live table shows: every probe's
// result reaches it through the channel, and it updates the status table's
// model and the run's timeline (with a tick four times a second while the
// run goes on), which the setup page's view draws. The window chooses how
// the rest looks.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/common/ui_channel.h"
#include "core/log/log_tag.h"
#include "core/monitor/worker.h"
#include "core/records/run_records.h"
#include "core/report/report_text.h"
#include "core/report/smtp_settings.h"
#include "core/report/unsaved_report.h"
#include "core/run/run_looks.h"
#include "core/run/timeline.h"
#include "core/settings/email_account.h"

class QTimer;

namespace orvalis {

class StatusTableModel;
struct RunSession;

enum class RunState {
    idle, // no run, or the last one is over
    running,
    paused,
    finishing, // stopped or out of time: the workers are winding down
};

// What a run is asked to do.
struct RunPlan {
    QStringList addresses; // checked, in form order, no repeats
    double duration_min = 0;
    QString report_name; // as typed in the form
    std::optional<SmtpSettings> email; // the result e-mail's settings, when it goes
};

// How a run ended: its records, its verdict (decided once, here) and where
// its report went (or why it did not).
struct RunEnd {
    RunSnapshot run;
    ReportWrite report;
    Verdict verdict;
};

// A read-only copy of the current (or last) run as it stands, for whoever
// watches it from the controller's thread.
struct RunProgress {
    RunState state = RunState::idle;
    QStringList addresses; // of the current (or last) run, in form order
    std::optional<TimePoint> start_time;
    std::optional<TimePoint> end_time; // once the run is over
    double paused_sec = 0; // the pauses counted so far; one going on is not yet
    int held_workers = 0; // workers waiting at the pause gate now
    // Every address's record, copied only while no worker writes them: once
    // the run is over, or while it is paused with every worker at the gate.
    std::optional<AddressRecords> records;
};

// What tests replace. Every member left empty gets the real thing.
struct RunSeams {
    ProbeFn probe; // ping_host
    std::optional<WorkerClock> clock; // worker clocks and sleep
    std::function<QDateTime()> now; // wall clock of the controller's thread
};

class RunController : public QObject {
    Q_OBJECT
public:
    // Results come back through `channel` (one of its own when none is
    // given); it is closed when the controller goes.
    explicit RunController(RunSeams seams = {}, std::shared_ptr<UiChannel> channel = {},
                           QObject *parent = nullptr);
    // A run still going is stopped; its workers wind down on their own and
    // nothing they post arrives any more.
    ~RunController() override;

    // Starts a run: a fresh status table with its timeline, then the
    // workers. False, and nothing happens, while a run goes on or when the
    // plan has no address.
    bool start(const RunPlan &plan);
    // Pauses a running run, resumes a paused one.
    void toggle_pause();
    // Ends the run early; the end itself comes with finished().
    void stop();

    RunState state() const { return state_; }
    // The current (or last) run as it stands.
    RunProgress progress() const;
    // The finished run whose report could not be written, until the next run.
    const UnsavedReport &unsaved_report() const { return unsaved_report_; }
    // The live table: one row per address of the current (or last) run, its
    // last column drawing the run's timeline. Empty before the first run.
    StatusTableModel &status_model() { return *status_model_; }

    // Writes the kept report to `path` (see UnsavedReport::save_as), logs
    // the outcome and, once written, sends the result e-mail with `email`
    // when given.
    ReportWrite save_report_as(const QString &path, const std::optional<SmtpSettings> &email);
    // Sends the result e-mail of `run` with the report at `report_path` on a
    // thread of its own; the outcome comes as email_sent or email_failed.
    void send_email(const QString &report_path, const RunSnapshot &run, const SmtpSettings &s);
    // The account whose sign-in the result e-mails use: a refresh token the
    // provider renews or refuses goes straight to it. None: nobody keeps it.
    void set_email_account(EmailAccount *account) { account_ = account; }

    QDateTime now() const;

Q_SIGNALS:
    void state_changed(orvalis::RunState state);
    // One probe's outcome, once its row and timeline show it; its log line
    // follows at once.
    void probe_result(const orvalis::ProbeResult &result);
    void log_line(const QString &message, orvalis::LogTag tag);
    // A pause ended (on resume or stop), as the timeline counts it.
    void pause_counted(const orvalis::TimelinePause &pause);
    // The run is over, its final rows shown and its report written or not;
    // the state goes back to idle right after, and the e-mail (if any)
    // follows.
    void finished(const orvalis::RunEnd &end);
    void email_sending(const QString &recipient);
    void email_sent(const QString &recipient, const QDateTime &at);
    void email_failed(const QString &reason);
    // With an OAuth login: the refresh token was refused (after
    // email_failed, and after the account forgot it); only a new sign-in
    // helps.
    void oauth_sign_in_needed();

private:
    class Sink; // a worker's effects, posted to this thread

    // The result e-mail on the calling thread; the closures it posts to `ui`
    // run on the controller's thread while the controller exists.
    static void deliver(RunController *to, const std::shared_ptr<UiChannel> &ui,
                        const QString &report_path, const RunSnapshot &run, const SmtpSettings &s);

    void set_state(RunState s);
    void count_ending_pause(const TimePoint &t);
    // One probe's result on its row and its timeline strip.
    void show_probe(const ProbeResult &r);
    void tick();
    void finish();

    RunSeams seams_;
    std::shared_ptr<UiChannel> channel_;
    std::shared_ptr<RunSession> session_;
    UnsavedReport unsaved_report_;
    RunPlan plan_;
    RunState state_ = RunState::idle;
    StatusTableModel *status_model_ = nullptr; // a child
    // The timeline the rows' strips draw; its now moves on the tick while
    // the run goes on.
    std::shared_ptr<RunTimeline> timeline_;
    QTimer *tick_ = nullptr;
    QPointer<EmailAccount> account_;
};

} // namespace orvalis
