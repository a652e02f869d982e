// SPDX-License-Identifier: GPL-3.0-or-later

// The text report: layout against a golden file, numbers, the file-name
// rule and writing the file.
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "core/common/text_format.h"
#include "core/report/report_text.h"
#include "core/report/unsaved_report.h"
#include "in_dir.h"
#include "permissions.h"

using namespace orvalis;

namespace {

// Follows the text report from a RunSnapshot to the file on disk. The helpers build runs with
// fixed times; the tests compare report_text() with a golden file or with single lines, then check
// the name and path rules, then call write_report() in temporary folders, where a failure has to
// leave the old file and no stray one. The last tests take an UnsavedReport from keep() through
// failed and successful save_as() calls to forget(). Expected file contents come from
// report_text() again, so the layout itself rests on the golden file and the line checks.
QDateTime at(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2025, 3, 5), QTime(h, m, s, ms));
}

// The duration is worked out from the two times, so an event built here cannot contradict its own
// start and end.
DownEvent closed(const QDateTime &start, const QDateTime &end)
{
    return DownEvent{start, end, seconds_between(start, end)};
}

// One clean address and one with two outages.
RunSnapshot two_addresses()
{
    RunSnapshot run;
    run.start_time = at(14, 0, 0);
    run.end_time = at(14, 5, 12, 960); // 312.96 s
    run.records.add("192.168.1.10");
    run.records.add("10.0.0.1");
    // Both addresses are added before a reference to either entry is taken, so no later add can
    // disturb one that is in use.
    AddressStats &clean = *run.records.find("192.168.1.10");
    clean.total = 300;
    AddressStats &bad = *run.records.find("10.0.0.1");
    bad.total = 300;
    // 293 of 300 pings succeed, which is 97.67 percent: a rate that has to be rounded to be shown
    // with one decimal.
    bad.failed = 7;
    bad.down_events.push_back(closed(at(14, 1, 10, 100), at(14, 1, 23, 60))); // 12.96 s
    bad.down_events.push_back(closed(at(14, 3, 0, 500), at(14, 3, 5, 750))); // 5.25 s
    return run;
}

// A file that cannot be opened gives the same empty result as an empty file, so callers that
// depend on the contents have to rule that out themselves.
QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns only from this helper: a failed open marks the test as failed, but the calling
// test carries on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Splits at the line end that report_text() uses by default. As the report ends with a line end,
// the last element is an empty string.
QStringList lines_of(const QString &text) { return text.split(native_line_end()); }

} // namespace

class TestReportText : public QObject {
    Q_OBJECT
private slots:
    void golden_two_addresses()
    {
        const QByteArray golden = read_all(
            QStringLiteral(ORVALIS_REPORT_TEST_DIR "/golden/two_addresses.txt"));
        // An unreadable golden file also comes back empty; stopping here tells that apart from a
        // difference in layout.
        QVERIFY(!golden.isEmpty());
        QCOMPARE(report_text(two_addresses(), "\n").toUtf8(), golden);
        // replace() works in place, so it is given a copy and the golden bytes stay as read for
        // the next comparison.
        QCOMPARE(report_text(two_addresses(), "\r\n").toUtf8(),
                 QByteArray(golden).replace("\n", "\r\n"));
        QCOMPARE(report_text(two_addresses()), to_native_line_ends(QString::fromUtf8(golden)));
    }

    void numbers_are_rounded_half_to_even()
    {
        RunSnapshot run;
        run.start_time = at(10, 0, 0);
        run.end_time = at(10, 4, 59, 600); // 299.6 s
        run.records.add("a");
        AddressStats &a = *run.records.find("a");
        // Two of three pings succeed: 66.67 percent, shown as 66.7.
        a.total = 3;
        a.failed = 1;
        // 12.96 seconds, which one decimal turns into 13.0; the zero has to stay visible.
        a.down_events.push_back(closed(at(10, 1, 0), at(10, 1, 12, 960)));
        const QStringList lines = lines_of(report_text(run));
        QVERIFY(lines.contains("  Durata       : 300 secondi"));
        QVERIFY(lines.contains("  Successo     : 66.7%"));
        QVERIFY(lines.contains("      Durata : 13.0 secondi"));

        // Rounding halves upwards would give 3 here, so this value tells the two rules apart.
        run.end_time = at(10, 0, 2, 500); // exactly 2.5 s: to the even neighbour
        QVERIFY(lines_of(report_text(run)).contains("  Durata       : 2 secondi"));
    }

    // With no pings at all the rate would be a division by zero; the report has to show 0.0% and
    // still call the address OK.
    void never_probed_address_is_ok_with_zero_rate()
    {
        RunSnapshot run;
        run.start_time = at(10, 0, 0);
        run.end_time = at(10, 0, 0, 200);
        run.records.add("127.0.0.9");
        const QStringList lines = lines_of(report_text(run));
        const int address = lines.indexOf("  IP: 127.0.0.9");
        // indexOf() gives -1 for a missing line. Index 0 is refused too, since the report's
        // heading has to come first.
        QVERIFY(address > 0);
        // Starts two lines below the address, past the line right under it, and takes eight lines
        // up to the closing rule of the block.
        QCOMPARE(lines.mid(address + 2, 8),
                 (QStringList{"  Ping totali  : 0", "  Ping falliti : 0", "  Successo     : 0.0%",
                              "", "  >>> CONNESSIONE OK <<<", "  Nessuna interruzione rilevata.",
                              "", QString(64, '=')}));
        // The empty last element shows that the final rule ends with a line end of its own.
        QCOMPARE(lines.mid(lines.size() - 4),
                 (QStringList{QString(64, '='), "   FINE REPORT", QString(64, '='), ""}));
    }

    void paused_run_duration_includes_the_pause()
    {
        // A five-minute run paused for a minute: start to end is six minutes.
        RunSnapshot run;
        run.start_time = at(8, 0, 0);
        // 360.4 seconds from start to end, shown as 360. A duration without the pause would come
        // out as 300.
        run.end_time = at(8, 6, 0, 400);
        run.records.add("a");
        QVERIFY(lines_of(report_text(run)).contains("  Durata       : 360 secondi"));
    }

    // The rule trims blanks around the name and adds ".txt" when the last path component holds no
    // dot. The windows flag is a parameter, so both sets of separators are tested on whatever
    // platform runs this.
    void file_name_rule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("name");
        QTest::newRow("report") << "report" << false << "report.txt";
        QTest::newRow("report.log") << "report.log" << false << "report.log";
        QTest::newRow("report.old") << "report.old" << false << "report.old";
        // Only the last component counts: the dot in the folder's name does not stand for an
        // extension.
        QTest::newRow("dot in folder") << "esiti.2024/report" << false << "esiti.2024/report.txt";
        QTest::newRow("blanks around") << "  report  " << false << "report.txt";
        QTest::newRow("blanks around, dotted") << " a b.log " << false << "a b.log";
        // A dot in first or last place is enough to leave the name alone, as this row and the next
        // show.
        QTest::newRow("hidden-style") << ".report" << false << ".report";
        QTest::newRow("trailing dot") << "report." << false << "report.";
        // Without the windows flag the backslash is an ordinary character, so the whole text is
        // one name that already has a dot and gets no extension.
        QTest::newRow("backslash on unix is no separator")
            << "esiti.2024\\report" << false << "esiti.2024\\report";
        QTest::newRow("windows backslash")
            << "esiti.2024\\report" << true << "esiti.2024\\report.txt";
        // Both separators count on Windows. The last one is the backslash, which leaves "e" as the
        // name, without a dot.
        QTest::newRow("windows mixed") << "a.b/c.d\\e" << true << "a.b/c.d\\e.txt";
        QTest::newRow("windows drive") << "C:report" << true << "C:report.txt";
        QTest::newRow("windows drive, dotted") << "C:report.log" << true << "C:report.log";
        QTest::newRow("windows drive path") << "D:\\x.y\\report" << true << "D:\\x.y\\report.txt";
        QTest::newRow("drive letter on unix") << "C:report" << false << "C:report.txt";
    }
    void file_name_rule()
    {
        QFETCH(QString, typed);
        QFETCH(bool, windows);
        QFETCH(QString, name);
        QCOMPARE(report_file_name(typed, windows), name);
    }

    void absolute_path_is_normalised_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path"); // with "/" separators
        QTest::newRow("relative") << "r.txt"
                                  << "/tmp/w/r.txt";
        // The leading "./" goes, the double slash becomes one, and "b/.." cancels out, which
        // leaves a/r.txt under the base folder.
        QTest::newRow("dots and double slash") << "./a//b/../r.txt"
                                               << "/tmp/w/a/r.txt";
        QTest::newRow("absolute") << "/var/x/./r.txt"
                                  << "/var/x/r.txt";
        // Qt takes a leading ":" for one of its built-in resources.
        QTest::newRow("leading colon") << ":r.txt"
                                       << "/tmp/w/:r.txt";
        QTest::newRow("two leading colons") << "::r.txt"
                                            << "/tmp/w/::r.txt";
    }
    void absolute_path_is_normalised()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(report_absolute_path(name, "/tmp/w"), QDir::toNativeSeparators(path));
    }

    void relative_name_lands_in_the_working_directory_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::newRow("blanks around") << "  esito  "
                                       << "esito.txt";
        QTest::newRow("leading colon") << ":esito"
                                       << ":esito.txt";
    }
    void relative_name_lands_in_the_working_directory()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // Declared after `dir`, so it is destroyed before the temporary folder is removed.
        InDir in(dir.path());
        const ReportWrite w = write_report(two_addresses(), typed);
        QCOMPARE(w.error, QString());
        // Joined as plain text, so a leading colon stays an ordinary part of the name.
        const QString expected = dir.path() + QLatin1Char('/') + file;
        QCOMPARE(w.path, QDir::toNativeSeparators(QDir::cleanPath(expected)));
        QVERIFY(QFileInfo(w.path).isAbsolute());
        QCOMPARE(read_all(expected), report_text(two_addresses()).toUtf8());
    }

    void existing_file_is_replaced()
    {
        QTemporaryDir dir;
        InDir in(dir.path());
        // Much longer than the new report: if the file were overwritten without being cut, the
        // rest of the x's would still follow the text.
        put("r.txt", QByteArray(100000, 'x'));
        RunSnapshot small;
        small.start_time = at(1, 0, 0);
        small.end_time = at(1, 0, 1);
        const ReportWrite w = write_report(small, "r.txt");
        QCOMPARE(w.error, QString());
        QCOMPARE(read_all("r.txt"), report_text(small).toUtf8());
    }

    void unwritable_place_leaves_nothing_and_keeps_the_old_file()
    {
        QTemporaryDir dir;
        InDir in(dir.path());
        // Missing folder.
        ReportWrite w = write_report(two_addresses(), "missing/r");
        QVERIFY(w.path.isEmpty());
        QVERIFY(!w.error.isEmpty());
        // The missing folder is not created on the way to the failure.
        QVERIFY(!QFileInfo::exists("missing"));

        // A folder without write permission, holding an older report.
        ORVALIS_SKIP_AS_ROOT();
        // From here on the test needs a user who is bound by permission bits; root could write
        // into the folder anyway.
        QDir().mkdir("ro");
        put("ro/r.txt", "old report");
        // Mode 0555 lets the folder be listed and entered, but no file can be created or replaced
        // in it. The old report is put there first for that reason.
        TemporaryMode read_only("ro", 0555);
        QVERIFY(read_only.ok());
        w = write_report(two_addresses(), "ro/r.txt");
        // The mode is put back before the checks, because a failing QVERIFY leaves the test at
        // once.
        read_only.restore();
        QVERIFY(w.path.isEmpty());
        QVERIFY(!w.error.isEmpty());
        QCOMPARE(read_all("ro/r.txt"), QByteArray("old report"));
        // Hidden files are listed as well, so a leftover temporary file with a leading dot would
        // show up.
        QCOMPARE(QDir("ro").entryList(QDir::Files | QDir::Hidden), QStringList{"r.txt"});
    }

    void failed_write_midway_keeps_the_old_file()
    {
        // A file size limit makes the write itself fail (as a full disk would).
        QTemporaryDir dir;
        InDir in(dir.path());
        put("r.txt", "old report");
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ ends the process. When it is ignored, the write past the limit
        // returns an error instead, which is the case under test.
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // 200 bytes are fewer than the report needs. Only the soft limit is lowered; the hard one
        // stays, so the old value can be set again without privileges.
        small.rlim_cur = 200;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const ReportWrite w = write_report(two_addresses(), "r.txt");
        ::setrlimit(RLIMIT_FSIZE, &old);
        // Limit and handler are both restored before the first check, which could otherwise return
        // and leave them in force for the tests that follow.
        std::signal(SIGXFSZ, old_handler);
        QVERIFY(w.path.isEmpty());
        QVERIFY(!w.error.isEmpty());
        QCOMPARE(read_all("r.txt"), QByteArray("old report"));
        QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden), QStringList{"r.txt"});
    }

    void name_of_an_existing_folder_is_refused_and_kept()
    {
        QTemporaryDir dir;
        InDir in(dir.path());
        // The dot in the name matters: "folder" would become "folder.txt" and never meet the
        // existing folder.
        QDir().mkdir("folder.d");
        put("folder.d/keep", {});
        const ReportWrite w = write_report(two_addresses(), "folder.d");
        QVERIFY(w.path.isEmpty());
        QVERIFY(!w.error.isEmpty());
        QVERIFY(QFileInfo("folder.d").isDir());
        QVERIFY(QFileInfo::exists("folder.d/keep"));
        // Only files are listed, so the folder itself does not appear; an empty list means that no
        // partial file was left next to it.
        QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
    // ---- a report that could not be written, kept for another place ----

    void file_line_tells_path_or_failure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Tone>("tone");
        QTest::newRow("written") << "/home/u/network_log.txt" << QString()
                                 << "/home/u/network_log.txt" << Tone::muted;
        QTest::newRow("not written")
            << QString() << "No such file or directory"
            << QStringLiteral("\u2716  Report non salvato: No such file or directory")
            << Tone::failed;
    }
    // An error decides the line: with one, the reason is shown in the failed tone; without one,
    // the line is just the path, muted.
    void file_line_tells_path_or_failure()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QFETCH(Tone, tone);
        const ReportLine line = report_file_line(ReportWrite{path, error});
        QCOMPARE(line.text, text);
        QCOMPARE(line.tone, tone);
    }

    void unsaved_report_proposes_the_typed_name_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "network_log.txt"
                               << "network_log.txt";
        QTest::newRow("in a missing folder, no dot") << " manca/esiti "
                                                     << "esiti.txt";
        QTest::newRow("dotted folder") << "esiti.2024/report.log"
                                       << "report.log";
    }
    // The proposal drops the folder, which may be the very reason for the failure, and goes
    // through the name rule: " manca/esiti " becomes "esiti.txt".
    void unsaved_report_proposes_the_typed_name()
    {
        QFETCH(QString, typed);
        QFETCH(QString, proposed);
        UnsavedReport u;
        u.keep(two_addresses(), typed, QStringLiteral("No such file or directory"));
        QCOMPARE(u.proposed_name(), proposed);
    }

    // Walks through the states in order. keep() makes a run pending, a failed save_as() leaves it
    // so with the newer error, a successful one ends the waiting but holds on to the run, and
    // forget() drops the run too.
    void unsaved_report_is_kept_until_written_or_forgotten()
    {
        QTemporaryDir dir;
        InDir in(dir.path());
        const RunSnapshot run = two_addresses();
        UnsavedReport u;
        QVERIFY(!u.pending());
        QVERIFY(!u.save_as(dir.filePath("r.txt")).error.isEmpty()); // nothing to save
        QVERIFY(!QFileInfo::exists(dir.filePath("r.txt")));

        // The folder "manca" does not exist, so this fails in the same way as the run's own first
        // attempt.
        const ReportWrite first = write_report(run, "manca/r");
        QVERIFY(!first.error.isEmpty());
        u.keep(run, "manca/r", first.error);
        QVERIFY(u.pending());
        QCOMPARE(u.error(), first.error);

        // Another unwritable place: the failure is told, the run still waits.
        const ReportWrite again = u.save_as(dir.filePath("manca/ancora.txt"));
        QVERIFY(again.path.isEmpty());
        QVERIFY(!again.error.isEmpty());
        QVERIFY(u.pending());
        QCOMPARE(u.error(), again.error);

        // A writable place: the same report as the form's name would have had.
        const ReportWrite saved = u.save_as(dir.filePath("altrove"));
        QCOMPARE(saved.error, QString());
        // save_as() applies the name rule as well: "altrove" has no dot and becomes "altrove.txt".
        QCOMPARE(saved.path, dir.filePath("altrove.txt"));
        QCOMPARE(read_all(saved.path), report_text(run).toUtf8());
        QVERIFY(!u.pending());
        QVERIFY(u.run()); // for the result e-mail
        QCOMPARE(u.run()->end_time, run.end_time);

        // Kept anew so that forget() is tried on a report that is still pending, not on one
        // already saved.
        u.keep(run, "manca/r", first.error);
        u.forget(); // the next run starts
        QVERIFY(!u.pending());
        QVERIFY(!u.run());
    }
};

QTEST_GUILESS_MAIN(TestReportText)
#include "test_report_text.moc"
