// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/run/run_looks.h"

#include "core/common/palette.h"
#include "core/common/text_format.h"

namespace orvalis {

ButtonLook pause_button_look()
{
    return {QStringLiteral("⏸   Pausa"), BTN_ORANGE, BTN_ORANGE_ACTIVE};
}

ButtonLook resume_button_look()
{
    return {QStringLiteral("▶   Riprendi"), BTN_GREEN, BTN_GREEN_ACTIVE};
}

BarLook running_bar(qsizetype address_count, const TimePoint &start_time)
{
    return {QStringLiteral("  ● Test in corso  —  %1 IP monitorati  |  Inizio: %2")
                .arg(address_count)
                .arg(clock_time(start_time)),
            BTN_RED_ACTIVE, WHITE};
}

BarLook paused_bar()
{
    return {QStringLiteral("  ⏸ Test in pausa  —  Premi 'Riprendi' per continuare"), BTN_ORANGE,
            WHITE};
}

BarLook finished_bar(const TimePoint &end_time, bool issues)
{
    return {QStringLiteral("  ✔ Test completato  |  Fine: %1").arg(clock_time(end_time)),
            issues ? BTN_RED_ACTIVE : BTN_GREEN, WHITE};
}

QString activity_caption(ActivityMark mark)
{
    switch (mark) {
    case ActivityMark::running:
        return QStringLiteral("  Attività in tempo reale  ●  ");
    case ActivityMark::paused:
        return QStringLiteral("  Attività in tempo reale  ⏸  ");
    case ActivityMark::none:
        break;
    }
    return QStringLiteral("  Attività in tempo reale  ");
}

QString running_status_text() { return QStringLiteral("Test in corso…"); }
QString paused_status_text() { return QStringLiteral("Test in pausa…"); }

Verdict run_verdict(const AddressRecords &records)
{
    if (any_issues(records))
        return {verdict_text(true), C_ERR};
    return {verdict_text(false), C_OK};
}

QString finished_status_text(const TimePoint &end_time, const Verdict &v)
{
    return QStringLiteral("Test completato alle %1 — %2").arg(clock_time(end_time), v.text);
}

StatusRowLook probe_row(const ProbeResult &r)
{
    return StatusRowLook{r.up ? QStringLiteral("OK") : QStringLiteral("DOWN"),
                         r.up ? C_OK : C_ERR,
                         r.total,
                         r.failed,
                         clock_time(r.at),
                         remaining_text(r.remaining_sec)};
}

StatusRowLook final_row(const AddressStats &stats, const TimePoint &end_time)
{
    const bool issues = stats.has_issues();
    return StatusRowLook{issues ? QStringLiteral("PROBLEMI") : QStringLiteral("OK"),
                         issues ? C_ERR : C_OK,
                         stats.total,
                         stats.failed,
                         clock_time(end_time),
                         QStringLiteral("FINE")};
}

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
