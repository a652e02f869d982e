// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/run/run_controller.h"

#include <QTimer>

#include <thread>

#include "core/monitor/probe.h"
#include "core/report/email_delivery.h"
#include "core/run/run_session.h"
#include "core/run/status_table_model.h"

namespace orvalis {

namespace {

// How often the timeline's now moves on while a run goes on.
constexpr int tick_ms = 250;

} // namespace

void RunController::deliver(RunController *to, const std::shared_ptr<UiChannel> &ui,
                            const QString &report_path, const RunSnapshot &run,
                            const SmtpSettings &s)
{
    OAuthUpdate update;
    const std::optional<QString> failure = deliver_result_email(report_path, run, s, &update);
    if (!update.refresh_token.isEmpty())
        ui->post([to, token = update.refresh_token] {
            if (to->account_)
                to->account_->renew_refresh_token(token);
        });
    if (!failure) {
        ui->post([to, recipient = s.recipient] {
            Q_EMIT to->email_sent(recipient, to->now());
            Q_EMIT to->log_line(QStringLiteral("Email inviata con successo a ") + recipient,
                                LogTag::ok);
        });
        return;
    }
    ui->post([to, why = *failure, sign_in = update.sign_in_again] {
        Q_EMIT to->email_failed(why);
        Q_EMIT to->log_line(QStringLiteral("Errore invio email: ") + why, LogTag::error);
        if (!sign_in)
            return;
        if (to->account_)
            to->account_->refuse_sign_in();
        Q_EMIT to->oauth_sign_in_needed();
    });
}

// Hands a worker's effects to the controller's thread, one closure per call,
// each carrying copies of what it tells.
class RunController::Sink final : public WorkerSink {
public:
    Sink(RunController *to, std::shared_ptr<UiChannel> ui) : to_(to), ui_(std::move(ui)) {}
    void log_line(const QString &message, LogTag tag) override
    {
        ui_->post([to = to_, message, tag] { Q_EMIT to->log_line(message, tag); });
    }
    void probe_and_log(const ProbeResult &r, const QString &message, LogTag tag) override
    {
        ui_->post([to = to_, r, message, tag] {
            to->show_probe(r);
            Q_EMIT to->log_line(message, tag);
        });
    }

private:
    RunController *to_;
    std::shared_ptr<UiChannel> ui_;
};

RunController::RunController(RunSeams seams, std::shared_ptr<UiChannel> channel, QObject *parent)
    : QObject(parent), seams_(std::move(seams)),
      channel_(channel ? std::move(channel) : UiChannel::create(this)),
      session_(std::make_shared<RunSession>()), status_model_(new StatusTableModel(this)),
      tick_(new QTimer(this))
{
    tick_->setInterval(tick_ms);
    connect(tick_, &QTimer::timeout, this, &RunController::tick);
}

RunController::~RunController()
{
    if (session_->running.load())
        stop_run(*session_, now());
    channel_->close();
}

QDateTime RunController::now() const
{
    return seams_.now ? seams_.now() : QDateTime::currentDateTime();
}

void RunController::set_state(RunState s)
{
    if (state_ == s)
        return;
    state_ = s;
    Q_EMIT state_changed(s);
}

RunProgress RunController::progress() const
{
    const RunSession &s = *session_;
    RunProgress p;
    p.state = state_;
    p.addresses = s.records->addresses();
    p.start_time = s.start_time;
    p.end_time = s.end_time;
    p.paused_sec = s.paused_sec.load();
    p.held_workers = s.gate.waiting();
    // Over, the workers have been joined; paused with every one of them at
    // the gate, none can go on before this thread opens it.
    if (state_ == RunState::idle
        || (state_ == RunState::paused && p.held_workers == s.records->size()))
        p.records = *s.records;
    return p;
}

bool RunController::start(const RunPlan &plan)
{
    if (state_ != RunState::idle || plan.addresses.isEmpty())
        return false;
    plan_ = plan;
    RunSession &s = *session_;
    begin_run(s, plan.addresses, now());
    unsaved_report_.forget();

    // A fresh table, every row on its own row of one timeline, so that
    // moments line up.
    timeline_ = std::make_shared<RunTimeline>(int(s.records->size()), plan.duration_min * 60.0,
                                              *s.start_time);
    status_model_->reset(s.records->addresses(), timeline_);
    set_state(RunState::running);

    const WorkerClock clock = seams_.clock ? *seams_.clock : WorkerClock::system();
    const ProbeFn probe = seams_.probe ? seams_.probe : ProbeFn(ping_host);
    // Each worker holds the session and its records, so that a worker still
    // winding down never outlives what it writes.
    for (const QString &address : plan.addresses)
        s.worker_threads->emplace_back([this, session = session_, records = s.records,
                                        ui = channel_, address, minutes = plan.duration_min, clock,
                                        probe] {
            AddressStats *record = records->find(address);
            if (!record)
                return;
            Sink sink(this, ui);
            const WorkerRun run{session->running, session->gate, *session->start_time,
                                session->paused_sec};
            run_address_worker(address, minutes, *record, run, clock, probe, sink);
        });
    watch_workers(s.worker_threads, [this, ui = channel_] { ui->post([this] { finish(); }); });
    tick_->start();
    return true;
}

void RunController::show_probe(const ProbeResult &r)
{
    status_model_->set_row(r.address, probe_row(r));
    const int row = status_model_->row_of(r.address);
    if (timeline_ && row >= 0 && row < timeline_->rows())
        status_model_->show_timeline_change(row, timeline_->add_probe(row, r.sent_at, r.up));
    Q_EMIT probe_result(r);
}

void RunController::tick()
{
    if (!timeline_ || !timeline_->running() || !session_->running.load())
        return;
    status_model_->show_timeline_now(timeline_->set_now(active_seconds(*session_, now())));
}

void RunController::count_ending_pause(const TimePoint &t)
{
    if (const auto pause = ending_pause(*session_, t)) {
        if (timeline_)
            timeline_->add_pause(*pause);
        Q_EMIT pause_counted(*pause);
    }
}

// The button works until the run is over, after a stop too: the workers
// then end all the same.
void RunController::toggle_pause()
{
    if (state_ == RunState::idle)
        return;
    if (!session_->paused) {
        pause_run(*session_, now());
        set_state(RunState::paused);
        Q_EMIT log_line(QStringLiteral("=== Test in pausa ==="), LogTag::warning);
    } else {
        const TimePoint t = now();
        count_ending_pause(t);
        resume_run(*session_, t);
        set_state(RunState::running);
        Q_EMIT log_line(QStringLiteral("=== Test ripreso ==="), LogTag::info);
    }
}

void RunController::stop()
{
    if (state_ != RunState::running && state_ != RunState::paused)
        return;
    const TimePoint t = now();
    count_ending_pause(t);
    stop_run(*session_, t);
    set_state(RunState::finishing);
}

// Runs on the controller's thread once the watcher has seen every worker end.
void RunController::finish()
{
    RunSession &s = *session_;
    s.running.store(false);
    set_state(RunState::finishing);
    s.end_time = now();
    tick_->stop();

    const RunSnapshot run = snapshot_of(s, *s.end_time);
    const Verdict verdict = run_verdict(run.records);
    // The final rows, and the timelines closed at the run's end.
    for (const auto &[address, stats] : run.records)
        status_model_->set_row(address, final_row(stats, *s.end_time));
    if (timeline_) {
        timeline_->finish(active_seconds(s, *s.end_time));
        status_model_->show_timeline_end();
    }

    const ReportWrite written = write_report(run, plan_.report_name);
    if (!written.error.isEmpty()) {
        Q_EMIT log_line(report_error_line(written.error), LogTag::error);
        unsaved_report_.keep(run, plan_.report_name, written.error);
    }
    Q_EMIT finished(RunEnd{run, written, verdict});
    set_state(RunState::idle);
    const bool saved = !written.path.isEmpty();
    Q_EMIT log_line(report_saved_line(saved), saved ? LogTag::header : LogTag::error);
    // The e-mail carries the report: without one it does not go.
    if (saved && plan_.email)
        send_email(written.path, run, *plan_.email);
}

ReportWrite RunController::save_report_as(const QString &path,
                                          const std::optional<SmtpSettings> &email)
{
    if (!unsaved_report_.pending())
        return {};
    const ReportWrite written = unsaved_report_.save_as(path);
    if (!written.error.isEmpty()) {
        Q_EMIT log_line(report_error_line(written.error), LogTag::error);
        return written;
    }
    Q_EMIT log_line(report_saved_as_line(written.path), LogTag::ok);
    if (email)
        send_email(written.path, *unsaved_report_.run(), *email);
    return written;
}

void RunController::send_email(const QString &report_path, const RunSnapshot &run,
                               const SmtpSettings &s)
{
    Q_EMIT email_sending(s.recipient);
    Q_EMIT log_line(QStringLiteral("Invio email in corso\u2026"), LogTag::warning);
    // A detached thread: it never keeps the process alive and holds only
    // copies and the channel.
    std::thread([to = this, ui = channel_, report_path, run, s] {
        deliver(to, ui, report_path, run, s);
    }).detach();
}

} // namespace orvalis
