// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/html_summary.h"

#include <QStringList>
#include <cmath>

#include "core/common/text_format.h"

namespace orvalis {

namespace {

// Builds the HTML body of the result e-mail from a finished run. build_email_body first turns each
// address into a table row, then lays out the page as a list of lines: the run's facts, a coloured
// verdict banner and the table holding those rows. Styles are written inline on the elements. Text
// that comes from the run passes through html_escape where it enters the markup, while fixed
// labels, numbers and verdicts go in as they are.
const QString CELL = QStringLiteral("padding:8px 12px");
// The summary's own colours for a verdict: red with outages, green without.
const QString ISSUES_RED = QStringLiteral("#e74c3c");
const QString CLEAN_GREEN = QStringLiteral("#27ae60");

// Both arguments are inserted unescaped: content may be markup, such as the outage list, so
// callers escape plain text themselves. The style stands in single quotes and must not contain
// one.
QString td(const QString &style, const QString &content)
{
    return QStringLiteral("<td style='") + style + QStringLiteral("'>") + content
           + QStringLiteral("</td>");
}

// "#n: start → end (ds)" items of an address with issues; empty otherwise.
QString outage_list(const AddressStats &st)
{
    if (!st.has_issues())
        return {};
    QString out = QStringLiteral("<ul style='margin:4px 0 0;padding-left:18px'>");
    int n = 0;
    for (const DownEvent &ev : st.down_events) {
        ++n;
        // A finished run has every outage closed; an open one is written as
        // ending where it started rather than with invented values.
        const TimePoint end = ev.end.value_or(ev.start);
        // An outage still open has no duration and is shown as 0 seconds, in line with its end
        // falling back to its start.
        const double duration = ev.duration.value_or(0.0);
        // The start carries the full stamp but the end only the time of day. The duration is
        // written without decimals, so an outage of 42 seconds closes with "(42s)".
        out += QStringLiteral("<li>#") + QString::number(n) + QStringLiteral(": ")
               + html_escape(full_stamp(ev.start)) + QStringLiteral(" \u2192 ")
               + html_escape(clock_time(end)) + QStringLiteral(" (") + fmt_fixed(duration, 0)
               + QStringLiteral("s)</li>");
    }
    out += QStringLiteral("</ul>");
    return out;
}

QString address_row(const QString &address, const AddressStats &st)
{
    const bool issues = st.has_issues();
    const QString color = issues ? ISSUES_RED : CLEAN_GREEN;
    const QString verdict = verdict_text(issues);
    const QString center = CELL + QStringLiteral(";text-align:center");
    // The six cells follow the order of the header cells in build_email_body: address, verdict,
    // total, failed, success rate, outages. A column added or moved here has to change there too.
    return QStringLiteral("<tr>")
           + td(CELL + QStringLiteral(";font-family:monospace"), html_escape(address))
           + td(CELL + QStringLiteral(";font-weight:bold;color:") + color, verdict)
           + td(center, QString::number(st.total))
           + td(center + QStringLiteral(";color:#e74c3c"), QString::number(st.failed))
           + td(center, fmt_fixed(st.success_rate(), 1) + QStringLiteral("%"))
           + td(CELL + QStringLiteral(";font-size:12px"), outage_list(st))
           + QStringLiteral("</tr>");
}

// Lines 9-10 of a run fact: label cell, then the value cell.
void fact(QStringList &lines, const QString &label, const QString &value)
{
    // The label goes in raw and must be ready-made HTML text; only the value is escaped. The row
    // is split over two list entries, which the final join puts on consecutive lines.
    lines << QStringLiteral("    <tr><td style=\"padding:4px 16px 4px 0;color:#7f8c8d\">") + label
                 + QStringLiteral("</td>")
          << QStringLiteral("        <td style=\"font-weight:bold\">") + html_escape(value)
                 + QStringLiteral("</td></tr>");
}

} // namespace

QString html_escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands of the inserted entities are not escaped again:
    // "a<b&c" becomes "a&lt;b&amp;c".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        // Needed for text placed inside single-quoted attributes, the quoting that td() uses.
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString summary_duration_text(double seconds)
{
    // NaN, infinities and negative spans, as when the clock was set back during the run, become 0.
    // This has to precede the cast below, because converting a double that does not fit an integer
    // is undefined.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Fractions are cut off, not rounded: 59.9 seconds read "0m 59s".
    const auto whole = static_cast<long long>(std::trunc(seconds));
    const long long h = whole / 3600;
    const long long m = (whole % 3600) / 60;
    const long long s = whole % 60;
    const QString ms = QString::number(m) + QStringLiteral("m ") + QString::number(s)
                       + QStringLiteral("s");
    // Hours appear only from 3600 seconds on, while minutes and seconds are written even when
    // zero: 125 gives "2m 5s", 3600 gives "1h 0m 0s" and 3725 gives "1h 2m 5s".
    return h > 0 ? QString::number(h) + QStringLiteral("h ") + ms : ms;
}

QString build_email_body(const RunSnapshot &run)
{
    // A single address with an outage turns the banner red for the whole run, whatever the other
    // addresses show.
    const bool issues = any_issues(run.records);
    // Rows keep the order of the records and are strung together without line breaks; a run with
    // no addresses leaves the table body empty.
    QString rows;
    for (const auto &[address, st] : run.records)
        rows += address_row(address, st);

    QStringList l;
    l << QStringLiteral("<!DOCTYPE html>")
      << QStringLiteral(
             "<html><body style=\"font-family:Helvetica,Arial,sans-serif;color:#2c3e50;margin:0\">")
      << QStringLiteral("<div style=\"background:#2c3e50;padding:20px 30px\">")
      << QStringLiteral("  <h2 style=\"color:white;margin:0\">Orvalis</h2>")
      << QStringLiteral(
             "  <p style=\"color:#bdc3c7;margin:6px 0 0\">Report generato automaticamente</p>")
      << QStringLiteral("</div>") << QStringLiteral("<div style=\"padding:24px 30px\">")
      << QStringLiteral("  <table style=\"border-collapse:collapse;margin-bottom:20px\">");
    fact(l, QStringLiteral("Inizio:"), full_stamp(run.start_time));
    fact(l, QStringLiteral("Fine:"), full_stamp(run.end_time));
    // This is the whole span from start to end; pauses are not subtracted, unlike in
    // active_seconds.
    fact(l, QStringLiteral("Durata:"),
         summary_duration_text(seconds_between(run.start_time, run.end_time)));
    fact(l, QStringLiteral("IP monitorati:"), QString::number(run.records.size()));
    // The banner's style attribute opens here and closes two entries further on, so these entries
    // must stay together and in order. The line breaks added by the join fall between
    // declarations, where CSS ignores them.
    l << QStringLiteral("  </table>")
      << QStringLiteral("  <div style=\"display:inline-block;background:")
             + (issues ? ISSUES_RED : CLEAN_GREEN) + QStringLiteral(";color:white;")
      << QStringLiteral("              padding:10px 24px;border-radius:6px;font-size:16px;")
      << QStringLiteral("              font-weight:bold;margin-bottom:24px\">")
             + (issues ? QStringLiteral("PROBLEMA DI CONNESSIONE")
                       : QStringLiteral("CONNESSIONE OK"))
             + QStringLiteral("</div>")
      << QStringLiteral("  <h3 style=\"margin:0 0 10px;font-size:13px;color:#7f8c8d;")
      << QStringLiteral(
             "             text-transform:uppercase;letter-spacing:1px\">Dettaglio per IP</h3>")
      << QStringLiteral(
             "  <table style=\"border-collapse:collapse;width:100%;border:1px solid #dfe6e9\">")
      << QStringLiteral("    <thead>")
      << QStringLiteral("      <tr style=\"background:#2c3e50;color:white;font-size:13px\">")
      << QStringLiteral("        <th style=\"padding:10px 12px;text-align:left\">Indirizzo IP</th>")
      << QStringLiteral("        <th style=\"padding:10px 12px;text-align:left\">Esito</th>")
      << QStringLiteral(
             "        <th style=\"padding:10px 12px;text-align:center\">Ping totali</th>")
      << QStringLiteral("        <th style=\"padding:10px 12px;text-align:center\">Falliti</th>")
      << QStringLiteral("        <th style=\"padding:10px 12px;text-align:center\">Successo %</th>")
      << QStringLiteral("        <th style=\"padding:10px 12px;text-align:left\">Interruzioni</th>")
      << QStringLiteral("      </tr>") << QStringLiteral("    </thead>")
      << QStringLiteral("    <tbody>") + rows + QStringLiteral("</tbody>")
      << QStringLiteral("  </table>")
      << QStringLiteral("  <p style=\"margin-top:24px;font-size:12px;color:#b2bec3\">")
      << QStringLiteral("    Il file di log dettagliato \u00e8 allegato a questa email.</p>")
      << QStringLiteral("  <p style=\"font-size:11px;color:#dfe6e9;border-top:1px solid #ecf0f1;")
      << QStringLiteral("            padding-top:12px;margin-top:20px\">")
      << QStringLiteral(
             "    Generato da Orvalis \u2014 monitoraggio della connettivit\u00e0 di rete</p>")
      << QStringLiteral("</div>") << QStringLiteral("</body></html>");
    return l.join(QLatin1Char('\n'));
}

} // namespace orvalis
