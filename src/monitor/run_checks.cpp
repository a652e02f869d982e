/*
 * Checks the form that starts a run, moves a RunSession through its states and builds the Italian
 * texts and colours shown for them. check_run_form yields trimmed addresses of the kind begin_run
 * takes; pause_run and resume_run then alternate, and stop_run ends the run from either state. The
 * state is shared through testing, paused and the _run_event gate, while paused time adds up in
 * _total_paused_sec. The functions for looks, texts and verdicts change nothing in the session.
 */
#include "monitor/run_checks.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include "app/palette.h"
#include "app/text_format.h"

namespace orvalis {

std::optional<double> parse_duration_minutes(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(\A[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // toDouble refuses values that overflow; those are not finite anyway.
    if (!ok || !std::isfinite(v) || !(v > 0.0))
        return std::nullopt;
    return v;
}

// Stops at the first error, in the order addresses, repeats, log file, duration. The addresses are
// filled in even when an error is returned, so callers must look at `error` first.
FormCheck check_run_form(const QStringList &ip_texts, const QString &logfile,
                         const QString &duration)
{
    const QString title = QStringLiteral("Errore");
    FormCheck out;
    for (const QString &raw : ip_texts) {
        const QString a = raw.trimmed();
        if (!a.isEmpty())
            out.addresses << a;
    }
    if (out.addresses.isEmpty()) {
        out.error = FormError{title, QStringLiteral("Inserire almeno un indirizzo IP.")};
        return out;
    }
    // Repeats are found by exact text after trimming, so two spellings of one address count as
    // different.
    QSet<QString> seen;
    for (const QString &a : out.addresses) {
        if (seen.contains(a)) {
            out.error = FormError{title, QStringLiteral("Indirizzo IP ripetuto: %1.").arg(a)};
            return out;
        }
        seen.insert(a);
    }
    if (logfile.trimmed().isEmpty()) {
        out.error = FormError{title, QStringLiteral("Inserire il nome del file di log.")};
        return out;
    }
    if (!parse_duration_minutes(duration)) {
        out.error = FormError{title, QStringLiteral("La durata deve essere un numero positivo.")};
        return out;
    }
    return out;
}

void begin_run(RunSession &s, const QStringList &addresses, const TimePoint &now)
{
    s.testing.store(true);
    s.paused = false;
    s._total_paused_sec.store(0.0);
    s._pause_start.reset();
    s._run_event.open();
    // New objects replace the old ones instead of clearing them: whoever still holds the previous
    // run's pointers, such as a watch_workers thread, goes on with its own data undisturbed.
    s.test_threads = std::make_shared<std::vector<std::thread>>();
    s.ip_data = std::make_shared<IpData>();
    s.start_time = now;
    for (const QString &a : addresses)
        s.ip_data->add(a);
}

void pause_run(RunSession &s, const TimePoint &now)
{
    s.paused = true;
    s._pause_start = now;
    s._run_event.close();
}

namespace {

// Adds the pause in progress to the total and forgets its start, so a second call adds nothing. A
// pause begun at 12:00:00 and ended at 12:00:30 adds 30 seconds.
void count_pause(RunSession &s, const TimePoint &now)
{
    if (!s._pause_start)
        return;
    s._total_paused_sec.fetch_add(seconds_between(*s._pause_start, now));
    s._pause_start.reset();
}

} // namespace

void resume_run(RunSession &s, const TimePoint &now)
{
    count_pause(s, now);
    s.paused = false;
    s._run_event.open();
}

void stop_run(RunSession &s, const TimePoint &now)
{
    // A run stopped during a pause still has that pause to count, or it would pass for active
    // time.
    if (s.paused)
        count_pause(s, now);
    s.paused = false;
    // Cleared before the gate opens, so a thread released by it finds the run already over instead
    // of starting another round.
    s.testing.store(false);
    s._run_event.open();
}

// Joins the workers on a detached thread, so the caller does not wait. `done` runs on that thread,
// not the caller's, and must pass any widget work to the GUI thread. `threads` must not be null,
// and the vector must not be changed after this call.
void watch_workers(std::shared_ptr<std::vector<std::thread>> threads, std::function<void()> done)
{
    std::thread([threads = std::move(threads), done = std::move(done)] {
        for (auto &t : *threads)
            if (t.joinable())
                t.join();
        done();
    }).detach();
}

ButtonLook pause_button_look()
{
    return {QStringLiteral("⏸   Pausa"), QStringLiteral("#e67e22"), QStringLiteral("#d35400")};
}

ButtonLook resume_button_look()
{
    return {QStringLiteral("▶   Riprendi"), QStringLiteral("#27ae60"), QStringLiteral("#219a52")};
}

BarLook running_bar(qsizetype address_count, const TimePoint &start_time)
{
    return {QStringLiteral("  ● Test in corso  —  %1 IP monitorati  |  Inizio: %2")
                .arg(address_count)
                .arg(clock_time(start_time)),
            QStringLiteral("#c0392b"), QStringLiteral("#ffffff")};
}

BarLook paused_bar()
{
    return {QStringLiteral("  ⏸ Test in pausa  —  Premi 'Riprendi' per continuare"),
            QStringLiteral("#e67e22"), QStringLiteral("#ffffff")};
}

BarLook finished_bar(const TimePoint &end_time, bool issues)
{
    // The text is the same with or without issues; only the background tells them apart.
    return {QStringLiteral("  ✔ Test completato  |  Fine: %1").arg(clock_time(end_time)),
            issues ? QStringLiteral("#c0392b") : QStringLiteral("#27ae60"), QStringLiteral("#ffffff")};
}

QString activity_caption(ActivityMark mark)
{
    switch (mark) {
    case ActivityMark::running:
        return QStringLiteral("  Attività in tempo reale  ●  ");
    case ActivityMark::paused:
        return QStringLiteral("  Attività in tempo reale  ⏸  ");
    case ActivityMark::none:
        // Leaves the switch for the caption without a mark, which also serves any value outside
        // the enum.
        break;
    }
    return QStringLiteral("  Attività in tempo reale  ");
}

QString running_status_text() { return QStringLiteral("Test in corso…"); }
QString paused_status_text() { return QStringLiteral("Test in pausa…"); }

Verdict run_verdict(const IpData &ip_data)
{
    if (any_issues(ip_data))
        return {QStringLiteral("Problema di connessione"), C_ERR};
    return {QStringLiteral("Connessione OK"), C_OK};
}

QString finished_status_text(const TimePoint &end_time, const Verdict &v)
{
    return QStringLiteral("Test completato alle %1 — %2").arg(clock_time(end_time), v.text);
}

CardUpdate final_card(const QString &address, const IpStats &stats, const TimePoint &end_time)
{
    // Asked once, so the word and the colour of the card cannot disagree.
    const bool issues = stats.has_issues();
    return CardUpdate{address,
                      issues ? QStringLiteral("PROBLEMI") : QStringLiteral("OK"),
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

} // namespace orvalis
