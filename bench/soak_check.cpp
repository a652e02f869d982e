// SPDX-License-Identifier: GPL-3.0-or-later

#include "soak_check.h"

#include <QRegularExpression>

#include <charconv>

namespace orvalis::soak {

// Derives from the script what a run must have recorded, reads the text report and the HTML
// summary back into plain strings, and lists each place where they differ. The expected figures
// are built once, and each document check then parses its input into the same per-address
// structure and passes it to one shared comparison. Numbers and times are rendered to text before
// comparing, so a wrong format counts as a difference just as a wrong value does. Addresses and
// outages are matched by position, so both documents must keep the script's order.
QString fixed(double v, int decimals)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // std::to_chars writes no terminating null, so the length has to come from the returned end
    // pointer.
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

QString whole(qint64 v)
{
    // The longest qint64, the minimum with its sign, takes 20 characters, so 32 are enough.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

namespace {

QString stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString hms(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// Success percentage with one decimal and no percent sign: 1000 probes with 25 failed give "97.5".
// An address without probes gives "0.0" instead of dividing by zero.
QString rate(const ExpectedAddress &a)
{
    return fixed(a.total ? double(a.total - a.failed) / double(a.total) * 100.0 : 0.0, 1);
}

// Collects differences, each with where it was found.
class Diff {
public:
    // The comparison is exact. A field the parser never found is still an empty string, so it is
    // reported as "" against the expected text.
    void operator()(const QString &where, const QString &got, const QString &want)
    {
        if (got != want)
            out << QStringLiteral("%1: \"%2\" where \"%3\" was expected").arg(where, got, want);
    }
    void note(const QString &what) { out << what; }
    QStringList out;
};

struct Shown {
    QString start, end, duration;
};

// check_html fills this by position, so the order of the fields matters. The report leaves
// `verdict` empty and the summary leaves `interruptions` empty; each caller checks its own one.
struct ShownAddress {
    QString address, total, failed, rate, interruptions, verdict;
    std::vector<Shown> outages;
};

// What both documents show of an address: its figures, and each outage
// with its end written by `end_text` and its length with `decimals` and
// `unit`.
void compare_address(Diff &diff, const QString &at, const ShownAddress &g, const ExpectedAddress &w,
                     QString (*end_text)(const QDateTime &), int decimals, const QString &unit)
{
    diff(at + QStringLiteral(", address"), g.address, w.address);
    diff(at + QStringLiteral(", probes"), g.total, whole(w.total));
    diff(at + QStringLiteral(", failed"), g.failed, whole(w.failed));
    diff(at + QStringLiteral(", success rate"), g.rate, rate(w) + QLatin1Char('%'));
    // With different counts the outages can't be paired by index, so one message stands in for a
    // run of misleading ones.
    if (g.outages.size() != w.outages.size()) {
        diff.note(QStringLiteral("%1: %2 outages listed where %3 were expected")
                      .arg(at)
                      .arg(g.outages.size())
                      .arg(w.outages.size()));
        return;
    }
    for (size_t k = 0; k < g.outages.size(); ++k) {
        const QString o = at + QStringLiteral(", outage #%1").arg(k + 1);
        const ExpectedOutage &e = w.outages[k];
        diff(o + QStringLiteral(" start"), g.outages[k].start, stamp(e.start));
        diff(o + QStringLiteral(" end"), g.outages[k].end, end_text(e.end));
        // An outage of 12400 ms is expected as "12.4 secondi" with one decimal and that unit, and
        // as "12" with no decimals and an empty unit.
        diff(o + QStringLiteral(" length"), g.outages[k].duration,
             fixed(double(e.duration_ms) / 1000.0, decimals) + unit);
    }
}

} // namespace

// The position of an address in the list is its lane in the script.
Expected expected_run(const Script &script, const QStringList &addresses, const QDateTime &start)
{
    Expected e;
    const qint64 D = script.duration_s();
    e.start = start;
    e.end = start.addSecs(D);
    for (int lane = 0; lane < addresses.size(); ++lane) {
        ExpectedAddress a;
        a.address = addresses[lane];
        a.total = D;
        for (const Outage &o : script.outages(lane)) {
            // Seconds from_s up to but not including to_s fail: an outage from 100 to 160 is 60
            // failed probes. Its start is then 100000 ms plus FAILED_PROBE_MS and its end 160000
            // ms plus OK_PROBE_MS.
            a.failed += o.to_s - o.from_s;
            const qint64 from_ms = o.from_s * 1000 + FAILED_PROBE_MS;
            // The probe at to_s is the one that answers. When to_s equals D no such probe exists,
            // so the outage is cut at the run's end and not counted as closed.
            const bool closed = o.to_s < D;
            const qint64 to_ms = closed ? o.to_s * 1000 + OK_PROBE_MS : D * 1000;
            a.outages.push_back({start.addMSecs(from_ms), start.addMSecs(to_ms), to_ms - from_ms});
            e.closed_outages += closed;
        }
        e.probes += a.total;
        e.failed += a.failed;
        e.outages += qsizetype(a.outages.size());
        // The move comes last because the totals above still read `a`.
        e.addresses.push_back(std::move(a));
    }
    return e;
}

QStringList check_report(const QString &report, const Expected &want)
{
    // The value after "label :" on a line of the report, by the label's
    // start; blocks of an address follow its "IP:" line.
    QString start, end, duration, count;
    std::vector<ShownAddress> got;
    for (const QString &raw : report.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Splitting at the first colon keeps the ones inside a time such as 20:00:00 in the value.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (colon < 0)
            continue;
        // From the first "IP" line on, labels belong to an address. This separates the run's
        // "Durata" in the heading from the "Durata" of an outage.
        if (key == QLatin1String("IP")) {
            got.push_back({});
            got.back().address = value;
        } else if (got.empty()) {
            if (key == QLatin1String("Inizio test"))
                start = value;
            else if (key == QLatin1String("Fine test"))
                end = value;
            else if (key == QLatin1String("Durata"))
                duration = value;
            else if (key == QLatin1String("IP monitorati"))
                count = value;
        } else {
            ShownAddress &a = got.back();
            if (key == QLatin1String("Ping totali"))
                a.total = value;
            else if (key == QLatin1String("Ping falliti"))
                a.failed = value;
            else if (key == QLatin1String("Successo"))
                a.rate = value;
            else if (key == QLatin1String("Interruzioni"))
                a.interruptions = value;
            else if (key.startsWith(QLatin1String("Interruzione #")))
                a.outages.push_back({});
            else if (!a.outages.empty() && key == QLatin1String("Inizio"))
                a.outages.back().start = value;
            else if (!a.outages.empty() && key == QLatin1String("Fine"))
                a.outages.back().end = value;
            else if (!a.outages.empty() && key == QLatin1String("Durata"))
                a.outages.back().duration = value;
        }
    }

    Diff diff;
    diff(QStringLiteral("report, start"), start, stamp(want.start));
    diff(QStringLiteral("report, end"), end, stamp(want.end));
    // A run of a quarter of a day is expected as "21600 secondi".
    diff(QStringLiteral("report, length"), duration,
         whole(want.start.secsTo(want.end)) + QStringLiteral(" secondi"));
    diff(QStringLiteral("report, addresses"), count, whole(qint64(want.addresses.size())));
    if (got.size() != want.addresses.size()) {
        diff.note(QStringLiteral("report: %1 address sections where %2 were expected")
                      .arg(got.size())
                      .arg(want.addresses.size()));
        return diff.out;
    }
    for (size_t i = 0; i < got.size(); ++i) {
        const ShownAddress &g = got[i];
        const ExpectedAddress &w = want.addresses[i];
        const QString at = QStringLiteral("report, %1").arg(w.address);
        // The interruption count is compared only where outages are expected; otherwise both sides
        // are passed as empty. Outages listed for such an address still show up through the count
        // check in compare_address.
        diff(at + QStringLiteral(", outages"), w.outages.empty() ? QString() : g.interruptions,
             w.outages.empty() ? QString() : whole(qint64(w.outages.size())));
        compare_address(diff, at, g, w, stamp, 1, QStringLiteral(" secondi"));
    }
    return diff.out;
}

QStringList check_html(const QString &html, const Expected &want)
{
    Diff diff;
    // Returns the text of the table cell right after the label's cell, at the first match. Without
    // a match the capture is empty, which the comparison reports.
    const auto fact = [&](const QString &label) {
        const QRegularExpression re(QRegularExpression::escape(label)
                                    + QStringLiteral("</td>\\s*<td[^>]*>([^<]*)</td>"));
        return re.match(html).captured(1);
    };
    const qint64 secs = want.start.secsTo(want.end);
    // Hours appear only from 3600 s on and are not split into days: 1800 s gives "30m 0s", 604800
    // s gives "168h 0m 0s".
    const QString length = (secs >= 3600 ? whole(secs / 3600) + QStringLiteral("h ") : QString())
                           + whole(secs % 3600 / 60) + QStringLiteral("m ") + whole(secs % 60)
                           + QStringLiteral("s");
    diff(QStringLiteral("summary, start"), fact(QStringLiteral("Inizio:")), stamp(want.start));
    diff(QStringLiteral("summary, end"), fact(QStringLiteral("Fine:")), stamp(want.end));
    diff(QStringLiteral("summary, length"), fact(QStringLiteral("Durata:")), length);
    diff(QStringLiteral("summary, addresses"), fact(QStringLiteral("IP monitorati:")),
         whole(qint64(want.addresses.size())));

    // Matches only rows of exactly six cells. The first five hold plain text; the last is matched
    // lazily with tags allowed, since it contains the outage list. The dot does not match a line
    // break, so that cell must stay on one line.
    static const QRegularExpression row(
        QStringLiteral("<tr><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td>"
                       "<td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td><td[^>]*>(.*?)</td></tr>"));
    static const QRegularExpression item(
        QStringLiteral("<li>#(\\d+): ([^<]*) \u2192 ([^<]*) \\((\\d+)s\\)</li>"));
    std::vector<ShownAddress> got;
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The columns are address, verdict, probes, failed and success rate, hence the captures
        // out of numeric order.
        ShownAddress a{
            m.captured(1), m.captured(3), m.captured(4), m.captured(5), {}, m.captured(2), {}};
        const QString list = m.captured(6);
        for (auto li = item.globalMatch(list); li.hasNext();) {
            const QRegularExpressionMatch o = li.next();
            // Capture 1, the printed outage number, is not compared. The length is captured
            // without its "s", so the comparison below passes an empty unit.
            a.outages.push_back({o.captured(2), o.captured(3), o.captured(4)});
        }
        got.push_back(std::move(a));
    }
    if (got.size() != want.addresses.size()) {
        diff.note(QStringLiteral("summary: %1 address rows where %2 were expected")
                      .arg(got.size())
                      .arg(want.addresses.size()));
        return diff.out;
    }
    for (size_t i = 0; i < got.size(); ++i) {
        const ShownAddress &g = got[i];
        const ExpectedAddress &w = want.addresses[i];
        const QString at = QStringLiteral("summary, %1").arg(w.address);
        diff(at + QStringLiteral(", verdict"), g.verdict,
             w.outages.empty() ? QStringLiteral("Connessione OK")
                               : QStringLiteral("Problema di connessione"));
        // Outage ends carry only the time of day here, while their starts are still expected with
        // the full date.
        compare_address(diff, at, g, w, hms, 0, QString());
    }
    return diff.out;
}

} // namespace orvalis::soak
