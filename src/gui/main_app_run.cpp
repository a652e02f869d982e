// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/main_app.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "core/common/palette.h"
#include "core/monitor/form_check.h"
#include "core/monitor/probe.h"
#include "core/monitor/run_state.h"
#include "core/monitor/timeline.h"
#include "gui/run_screen.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

// Hands the worker's effects to the UI thread, one closure per call, each
// carrying copies of what it shows.
class PostingSink final : public WorkerSink {
public:
    PostingSink(MainApp *app, std::shared_ptr<UiChannel> ui) : app_(app), ui_(std::move(ui)) {}
    void log_line(const QString &message, LogTag tag) override
    {
        ui_->post([app = app_, message, tag] { app->log(message, tag); });
    }
    void probe_and_log(const ProbeResult &r, const QString &message, LogTag tag) override
    {
        ui_->post([app = app_, r, message, tag] {
            app->_update_card(r.address, probe_row(r));
            app->_update_timeline(r.address, r.sent_at, r.up);
            app->log(message, tag);
        });
    }

private:
    MainApp *app_;
    std::shared_ptr<UiChannel> ui_;
};

} // namespace

std::optional<QStringList> MainApp::_validate()
{
    const FormCheck check = check_run_form(ip_vars(), logfile_var(), duration_var());
    if (check.error) {
        dialogs().error_box(check.error->title, check.error->message);
        return std::nullopt;
    }
    if (email_enabled_var() && !_validate_email())
        return std::nullopt;
    return check.addresses;
}

void MainApp::start_test()
{
    const std::optional<QStringList> ips = _validate();
    if (!ips)
        return;
    const double minutes = parse_duration_minutes(duration_var()).value_or(0.0);
    begin_run(session, *ips, now());
    unsaved_report.forget();
    _save_report_btn->setEnabled(false);

    result_label->clear();
    _act_result->clear();
    log_text->clear();
    lock_run_form(*this, true);
    show_pause_look(pause_btn, pause_button_look());
    pause_btn->setEnabled(true);
    stop_btn->setEnabled(true);
    for (QWidget *w : _email_inputs)
        set_enabled(w, false);
    _set_test_status(running_status_text(), C_WARN);
    _set_email_status(QStringLiteral("—"), C_MUTED);
    show_bar(_act_status, running_bar(ips->size(), *session.start_time));
    show_activity_caption(*this, ActivityMark::running);
    _build_cards(*ips, minutes * 60.0);
    if (!_timeline_timer) {
        _timeline_timer = new QTimer(this);
        _timeline_timer->setInterval(250);
        connect(_timeline_timer, &QTimer::timeout, this, [this] { _tick_timeline(); });
    }
    _timeline_timer->start();
    notebook->setCurrentIndex(ACTIVITY_TAB);

    for (const QString &address : *ips)
        session.test_threads->emplace_back(
            [this, address, minutes] { _test_ip(address, minutes); });
    watch_workers(session.test_threads,
                  [this, ui = channel_] { ui->post([this] { _finalize(); }); });
}

void MainApp::toggle_pause()
{
    if (!session.paused) {
        pause_run(session, now());
        show_pause_look(pause_btn, resume_button_look());
        show_bar(_act_status, paused_bar());
        show_activity_caption(*this, ActivityMark::paused);
        _set_test_status(paused_status_text(), C_WARN);
        log(QStringLiteral("=== Test in pausa ==="), LogTag::warning);
        return;
    }
    const TimePoint t = now();
    if (const auto pause = ending_pause(session, t); pause && run_timeline)
        run_timeline->add_pause(*pause);
    resume_run(session, t);
    show_pause_look(pause_btn, pause_button_look());
    show_bar(_act_status, running_bar(session.ip_data->size(), session.start_time.value_or(now())));
    show_activity_caption(*this, ActivityMark::running);
    _set_test_status(running_status_text(), C_WARN);
    log(QStringLiteral("=== Test ripreso ==="), LogTag::info);
}

void MainApp::stop_test()
{
    // Nothing on screen changes here: the completion shows the end.
    const TimePoint t = now();
    if (const auto pause = ending_pause(session, t); pause && run_timeline)
        run_timeline->add_pause(*pause);
    stop_run(session, t);
}

// Runs on the worker's own thread.
void MainApp::_test_ip(const QString &address, double duration_min)
{
    IpStats *record = session.ip_data->find(address);
    if (!record)
        return;
    PostingSink sink(this, channel_);
    const WorkerClock clock = seams().clock ? *seams().clock : WorkerClock::system();
    const ProbeFn probe = seams().probe ? seams().probe : ProbeFn(ping_host);
    const WorkerRun run{session.testing, session._run_event, *session.start_time,
                        session._total_paused_sec};
    run_address_worker(address, duration_min, *record, run, clock, probe, sink);
}

} // namespace orvalis
