// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/run/run_looks.h"

#include "core/common/text_format.h"

namespace orvalis {

// Turns run states, probe results and final records into the Italian texts and tones of the
// buttons, bars, table rows and log lines. Each function builds its value from its arguments and
// stores nothing. The verdict is worked out from the records by run_verdict, and the finished bar
// and status text take it ready-made, so the two agree.
ButtonLook pause_button_look() { return {QStringLiteral("⏸   Pausa"), Tone::paused}; }

ButtonLook resume_button_look() { return {QStringLiteral("▶   Riprendi"), Tone::ok}; }

BarLook running_bar(qsizetype address_count, const TimePoint &start_time)
{
    // The first arg() fills %1 with a number, which cannot bring in a place marker, so the second
    // fills %2.
    return {QStringLiteral("  ● Test in corso  —  %1 IP monitorati  |  Inizio: %2")
                .arg(address_count)
                .arg(clock_time(start_time)),
            Tone::running};
}

BarLook paused_bar()
{
    return {QStringLiteral("  ⏸ Test in pausa  —  Premi 'Riprendi' per continuare"),
            Tone::paused};
}

BarLook finished_bar(const TimePoint &end_time, const Verdict &v)
{
    return {QStringLiteral("  ✔ Test completato  |  Fine: %1").arg(clock_time(end_time)), v.tone};
}

QString activity_caption(ActivityMark mark)
{
    switch (mark) {
    case ActivityMark::running:
        return QStringLiteral("  Attività in tempo reale  ●  ");
    case ActivityMark::paused:
        return QStringLiteral("  Attività in tempo reale  ⏸  ");
    // Leaves the switch for the caption without a mark, which is also what a value outside the
    // enum would get.
    case ActivityMark::none:
        break;
    }
    return QStringLiteral("  Attività in tempo reale  ");
}

QString running_status_text() { return QStringLiteral("Test in corso…"); }
QString paused_status_text() { return QStringLiteral("Test in pausa…"); }

// One address with issues is enough to fail the whole run.
Verdict run_verdict(const AddressRecords &records)
{
    if (any_issues(records))
        return {verdict_text(true), Tone::failed};
    return {verdict_text(false), Tone::ok};
}

QString finished_status_text(const TimePoint &end_time, const Verdict &v)
{
    // Both values go in with one call, so a "%2" inside the first would stay as text.
    return QStringLiteral("Test completato alle %1 — %2").arg(clock_time(end_time), v.text);
}

// The state is that of this probe alone: a row goes from DOWN back to OK at the next answer, even
// with `failed` above zero.
StatusRowLook probe_row(const ProbeResult &r)
{
    return StatusRowLook{r.up ? QStringLiteral("OK") : QStringLiteral("DOWN"),
                         r.up ? Tone::ok : Tone::failed,
                         r.total,
                         r.failed,
                         clock_time(r.at),
                         remaining_text(r.remaining_sec)};
}

// Judges the address over the whole run, so a row whose last probe was OK can still end as
// PROBLEMI. The time is the run's end, not the last probe's.
StatusRowLook final_row(const AddressStats &stats, const TimePoint &end_time)
{
    const bool issues = stats.has_issues();
    return StatusRowLook{issues ? QStringLiteral("PROBLEMI") : QStringLiteral("OK"),
                         issues ? Tone::failed : Tone::ok,
                         stats.total,
                         stats.failed,
                         clock_time(end_time),
                         QStringLiteral("FINE")};
}

// The controller passes true only when the write returned a path.
QString report_saved_line(bool saved)
{
    return saved ? QStringLiteral("=== Test completato. Log salvato. ===")
                 : QStringLiteral("=== Test completato. Log NON salvato. ===");
}

QString report_error_line(const QString &description)
{
    return QStringLiteral("Errore salvataggio report: %1").arg(description);
}

QString report_saved_as_line(const QString &path)
{
    return QStringLiteral("Report salvato in %1").arg(path);
}

} // namespace orvalis
