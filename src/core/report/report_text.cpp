// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/report/report_text.h"

#include <QDir>

#include "core/common/atomic_file.h"
#include "core/common/text_format.h"

namespace orvalis {

namespace {

// Turns a finished run into a text report, works out the file name and writes the file. Lines
// gathers the text and puts the chosen line end after each string streamed in, so an empty
// QString() makes a blank line. write_report joins the steps: it completes the typed name, makes
// it absolute against the current directory, and hands the report as UTF-8 to the atomic writer.
class Lines {
public:
    explicit Lines(const QString &eol) : eol_(eol) {}
    Lines &operator<<(const QString &line)
    {
        text_ += line;
        text_ += eol_;
        return *this;
    }
    QString text() const { return text_; }

private:
    QString eol_;
    QString text_;
};

const QString separator = QString(64, QLatin1Char('='));

void outage_lines(Lines &out, const std::vector<DownEvent> &events, const TimePoint &run_end)
{
    // Local to the call, so the numbering starts again at 1 for each address.
    int n = 0;
    for (const DownEvent &ev : events) {
        // Every outage is closed by the time a run has ended; should one be
        // open after all, it is shown as lasting until the run's end.
        const TimePoint end = ev.end.value_or(run_end);
        // A stored duration wins; otherwise it is computed from the same end that is printed, so
        // the lines agree.
        const double duration = ev.duration.value_or(seconds_between(ev.start, end));
        out << QStringLiteral("    Interruzione #%1:").arg(++n)
            << QStringLiteral("      Inizio : %1").arg(full_stamp(ev.start))
            << QStringLiteral("      Fine   : %1").arg(full_stamp(end))
            << QStringLiteral("      Durata : %1 secondi").arg(fmt_fixed(duration, 1)) << QString();
    }
}

} // namespace

QString report_text(const RunSnapshot &run, const QString &eol)
{
    Lines out(eol);
    out << separator << QStringLiteral("   REPORT — ORVALIS") << separator << QString()
        << QStringLiteral("  Inizio test  : %1").arg(full_stamp(run.start_time))
        << QStringLiteral("  Fine test    : %1").arg(full_stamp(run.end_time))
        << QStringLiteral("  Durata       : %1 secondi")
               .arg(fmt_fixed(seconds_between(run.start_time, run.end_time), 0))
        << QStringLiteral("  IP monitorati: %1").arg(run.records.size()) << QString();

    for (const auto &[address, st] : run.records) {
        out << separator << QStringLiteral("  IP: %1").arg(address) << separator
            << QStringLiteral("  Ping totali  : %1").arg(st.total)
            << QStringLiteral("  Ping falliti : %1").arg(st.failed)
            << QStringLiteral("  Successo     : %1%").arg(fmt_fixed(st.success_rate(), 1))
            << QString();
        // An address without issues ends here and gets no outage count or list.
        if (!st.has_issues()) {
            out << QStringLiteral("  >>> CONNESSIONE OK <<<")
                << QStringLiteral("  Nessuna interruzione rilevata.") << QString();
            continue;
        }
        out << QStringLiteral("  >>> PROBLEMA DI CONNESSIONE <<<") << QString()
            << QStringLiteral("  Interruzioni: %1").arg(st.interruptions()) << QString();
        outage_lines(out, st.down_events, run.end_time);
    }

    out << separator << QStringLiteral("   FINE REPORT") << separator;
    return out.text();
}

QString report_text(const RunSnapshot &run) { return report_text(run, native_line_end()); }

QString report_file_name(const QString &typed, bool windows)
{
    const QString name = typed.trimmed();
    // lastIndexOf gives -1 when there is no separator, so `from` becomes 0 and the whole name is
    // searched. For "a.b/report" it is 4: the folder's dot does not count and ".txt" is added.
    qsizetype from = name.lastIndexOf(QLatin1Char('/')) + 1;
    if (windows) {
        // Both separators may be mixed, and the later one wins: "a/b.c\d" gives 6.
        from = std::max(from, name.lastIndexOf(QLatin1Char('\\')) + 1);
        // Looked at only when no separator was found, as in "C:report"; otherwise the prefix
        // already lies before `from`.
        if (from == 0 && name.size() >= 2 && name[0].isLetter() && name[0].unicode() < 128
            && name[1] == QLatin1Char(':'))
            from = 2;
    }
    // Any dot in the last component is enough, even a leading or final one: ".report" and
    // "report." stay as typed. An empty name becomes ".txt".
    if (name.indexOf(QLatin1Char('.'), from) < 0)
        return name + QStringLiteral(".txt");
    return name;
}

QString report_file_name(const QString &typed)
{
#ifdef Q_OS_WIN
    return report_file_name(typed, true);
#else
    return report_file_name(typed, false);
#endif
}

QString report_absolute_path(const QString &name, const QString &cwd)
{
    // QDir takes a name starting with ":" for one of Qt's built-in resources
    // and leaves it as it is; for the user it is a file like any other.
    const QString file = name.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + name : name;
    // cleanPath also removes the "./" added above and resolves "..": "../r.txt" against "/home/u"
    // gives "/home/r.txt". A name that is already absolute ignores `cwd`.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(cwd).absoluteFilePath(file)));
}

ReportWrite write_report(const RunSnapshot &run, const QString &typed_name)
{
    const QString path = report_absolute_path(report_file_name(typed_name), QDir::currentPath());
    const QString error = write_file_atomically(path, report_text(run).toUtf8());
    // An empty string from the writer means success, so exactly one of `path` and `error` is
    // filled in the result.
    if (!error.isEmpty())
        return {QString(), error};
    return {path, QString()};
}

} // namespace orvalis
