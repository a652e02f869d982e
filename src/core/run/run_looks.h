// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The texts and colours the window shows for each state of a run.
#include <QString>

#include "core/monitor/worker.h"
#include "core/records/run_records.h"

namespace orvalis {

struct ButtonLook {
    QString caption;
    QString background;
    QString active_background; // under the pointer
};
ButtonLook pause_button_look(); // "⏸   Pausa" on orange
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
QString paused_status_text(); // "Test in pausa…"

struct Verdict {
    QString text;
    QString color;
};
Verdict run_verdict(const AddressRecords &records);
QString finished_status_text(const TimePoint &end_time, const Verdict &v);

// What one row of the status table shows.
struct StatusRowLook {
    QString status;
    QString color; // of the status, and through it of the row's background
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
