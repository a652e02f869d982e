#pragma once
// The logic of run control and run completion, free of widgets: the form
// check, the state changes of a run, the texts and colours the window shows
// for each state, and the completion watcher.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "monitor/run_model.h"
#include "monitor/worker.h"

namespace orvalis {

// ---- form check ----

struct FormError {
    QString title;
    QString message;
};

// The addresses to monitor, or the first problem found.
struct FormCheck {
    QStringList addresses;
    std::optional<FormError> error;
};

// The duration field as minutes: a decimal number with optional sign, a
// point as separator and an optional exponent, surrounded by blanks at most;
// finite and greater than 0. Anything else gives nothing.
std::optional<double> parse_duration_minutes(const QString &text);

// Checks the form in this order: addresses (at least one non-blank), no
// address twice, report name, duration. The e-mail checks follow separately.
FormCheck check_run_form(const QStringList &ip_texts, const QString &logfile,
                         const QString &duration);

// ---- state changes of a run (UI thread) ----

// Resets the run state for a new run over `addresses` starting at `now`;
// `end_time` is kept. Every field is in place before any worker starts.
void begin_run(RunSession &s, const QStringList &addresses, const TimePoint &now);
// Pause half of the pause button: paused, pause start recorded, gate closed.
void pause_run(RunSession &s, const TimePoint &now);
// Resume half: the pause is counted, then the gate opens.
void resume_run(RunSession &s, const TimePoint &now);
// Stop: a running pause is counted, testing cleared, then the gate opens.
void stop_run(RunSession &s, const TimePoint &now);

// Starts a detached watcher thread that joins `threads` in order and then
// calls `done` (on the watcher thread).
void watch_workers(std::shared_ptr<std::vector<std::thread>> threads, std::function<void()> done);

// ---- texts and colours ----

struct ButtonLook {
    QString caption;
    QString background;
    QString active_background; // under the pointer
};
ButtonLook pause_button_look();  // "⏸   Pausa" on orange
ButtonLook resume_button_look(); // "▶   Riprendi" on green

struct BarLook {
    QString text;
    QString background;
    QString color;
};
BarLook running_bar(qsizetype address_count, const TimePoint &start_time);
BarLook paused_bar();
BarLook finished_bar(const TimePoint &end_time, bool issues);

enum class ActivityMark { none, running, paused };
QString activity_caption(ActivityMark mark);

QString running_status_text(); // "Test in corso…"
QString paused_status_text();  // "Test in pausa…"

struct Verdict {
    QString text;
    QString color;
};
Verdict run_verdict(const IpData &ip_data);
QString finished_status_text(const TimePoint &end_time, const Verdict &v);

// The final row of one address: "OK"/"PROBLEMI", end clock time, "FINE".
CardUpdate final_card(const QString &address, const IpStats &stats, const TimePoint &end_time);

QString report_saved_line(bool saved);
QString report_error_line(const QString &description);

} // namespace orvalis
