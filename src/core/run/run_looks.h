// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The texts the window shows for each state of a run, and the tone of each
// (the window picks the colours).
#include <QString>

#include "core/common/tone.h"
#include "core/monitor/worker.h"
#include "core/records/run_records.h"

namespace orvalis {

struct ButtonLook {
    QString caption;
    Tone tone;
};
ButtonLook pause_button_look(); // "⏸   Pausa", paused
ButtonLook resume_button_look(); // "▶   Riprendi", ok

// The run's verdict: "Connessione OK" (ok) or "Problema di connessione"
// (failed).
struct Verdict {
    QString text;
    Tone tone = Tone::ok;
};
Verdict run_verdict(const AddressRecords &records);

// The activity tab's status bar.
struct BarLook {
    QString text;
    Tone tone;
};
BarLook running_bar(qsizetype address_count, const TimePoint &start_time);
BarLook paused_bar();
BarLook finished_bar(const TimePoint &end_time, const Verdict &v);

enum class ActivityMark { none, running, paused };
QString activity_caption(ActivityMark mark);

QString running_status_text(); // "Test in corso…"
QString paused_status_text(); // "Test in pausa…"

QString finished_status_text(const TimePoint &end_time, const Verdict &v);

// What one row of the status table shows.
struct StatusRowLook {
    QString status;
    Tone tone = Tone::waiting; // of the status, and through it of the row
    qint64 total = 0;
    qint64 failed = 0;
    QString last; // clock time of the last probe
    QString remaining;
};
// The row after a probe: "OK" or "DOWN", counters, its clock time, "MM:SS" left.
StatusRowLook probe_row(const ProbeResult &r);
// The final row of one address: "OK"/"PROBLEMI", end clock time, "FINE".
StatusRowLook final_row(const AddressStats &stats, const TimePoint &end_time);

QString report_saved_line(bool saved);
QString report_error_line(const QString &description);
// "Report salvato in {path}": a report written later, through "Salva report…".
QString report_saved_as_line(const QString &path);

} // namespace orvalis
