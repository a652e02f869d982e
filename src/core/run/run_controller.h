// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One monitoring run from start to result e-mail, free of widgets: it starts
// the address workers, counts pauses, ends the run, writes the report and
// sends the result e-mail, and tells what happens through typed signals on
// its own thread. The window chooses how each of them looks.
#include <QDateTime>
#include <QObject>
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
#include "core/run/timeline.h"

namespace orvalis {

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

// How a run ended: its records and where its report went (or why it did not).
struct RunEnd {
    RunSnapshot run;
    ReportWrite report;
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

    // Starts a run. False, and nothing happens, while a run goes on or when
    // the plan has no address.
    bool start(const RunPlan &plan);
    // Pauses a running run, resumes a paused one.
    void toggle_pause();
    // Ends the run early; the end itself comes with finished().
    void stop();

    RunState state() const { return state_; }
    // The current (or last) run. Its counters are written by the workers.
    RunSession &session() { return *session_; }
    const RunSession &session() const { return *session_; }
    // The finished run whose report could not be written, until the next run.
    const UnsavedReport &unsaved_report() const { return unsaved_report_; }

    // Writes the kept report to `path` (see UnsavedReport::save_as), logs
    // the outcome and, once written, sends the result e-mail with `email`
    // when given.
    ReportWrite save_report_as(const QString &path, const std::optional<SmtpSettings> &email);
    // Sends the result e-mail of `run` with the report at `report_path` on a
    // thread of its own; the outcome comes as email_sent or email_failed.
    void send_email(const QString &report_path, const RunSnapshot &run, const SmtpSettings &s);
    // The e-mail itself, on the calling thread; its outcome is posted.
    void deliver_email(const QString &report_path, const RunSnapshot &run, const SmtpSettings &s);

    QDateTime now() const;
    std::shared_ptr<UiChannel> channel() const { return channel_; }

Q_SIGNALS:
    void state_changed(orvalis::RunState state);
    // One probe's outcome; its log line follows at once.
    void probe_result(const orvalis::ProbeResult &result);
    void log_line(const QString &message, orvalis::LogTag tag);
    // A pause ended (on resume or stop), as the timeline counts it.
    void pause_counted(const orvalis::TimelinePause &pause);
    // The run is over and its report written or not; the state goes back to
    // idle right after, and the e-mail (if any) follows.
    void finished(const orvalis::RunEnd &end);
    void email_sending(const QString &recipient);
    void email_sent(const QString &recipient, const QDateTime &at);
    void email_failed(const QString &reason);
    // With an OAuth login: the provider handed out a new refresh token, to
    // be kept instead of the one the e-mail went with.
    void oauth_refresh_token_renewed(const QString &refresh_token);
    // With an OAuth login: the refresh token was refused (after
    // email_failed); only a new sign-in helps.
    void oauth_sign_in_needed();

private:
    void set_state(RunState s);
    void count_ending_pause(const TimePoint &t);
    void finish();

    RunSeams seams_;
    std::shared_ptr<UiChannel> channel_;
    std::shared_ptr<RunSession> session_ = std::make_shared<RunSession>();
    UnsavedReport unsaved_report_;
    RunPlan plan_;
    RunState state_ = RunState::idle;
};

} // namespace orvalis
