// SPDX-License-Identifier: GPL-3.0-or-later

// What ping is told and how its output reads, for every system by name:
// argument vectors, the program, and the verdict from outputs captured on
// each system.
#include <QtTest>

#include "core/monitor/ping_command.h"

using namespace orvalis;

// Feeds ping_argv, ping_program, address_reaches_ping and ping_verdict with the system's name as
// plain text, so the rules of one system can be checked on another. Qt runs a slot once for each
// row of the method that has the same name plus _data, and QFETCH must ask for a column by its
// exact name and type. No ping is started here: verdict rows name an output file held in the
// test's resources and give the exit code beside it. On Windows the expected verdict needs both
// the text and the code, elsewhere the code alone.
class TestPingCommand : public QObject {
    Q_OBJECT
private slots:
    void argv_by_system_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("system_dir");
        QTest::addColumn<QStringList>("argv");
        // The reply wait is one second everywhere: -W counts seconds on
        // Linux, milliseconds on macOS and FreeBSD; -w milliseconds on Windows.
        const QStringList linux_form{"ping", "-c", "1", "-W", "1", "--"};
        // Differs from the Linux form in the unit alone: 1000 ms here is the same second as 1
        // there.
        const QStringList bsd_form{"ping", "-c", "1", "-W", "1000", "--"};
        const QString sys32 = "C:\\Windows\\system32";
        // Has no "--" to end the options, so an address that looks like an option has to be
        // refused before it gets this far; the hyphen and slash rows below expect that.
        const QStringList win_form{sys32 + "\\ping.exe", "-n", "1", "-w", "1000"};
        QTest::newRow("Linux") << "Linux"
                               << "10.0.0.1" << QString() << (linux_form + QStringList{"10.0.0.1"});
        // The system's name is matched whatever its case, so this row expects the same vector as
        // the one above.
        QTest::newRow("linux") << "linux"
                               << "10.0.0.1" << QString() << (linux_form + QStringList{"10.0.0.1"});
        QTest::newRow("Darwin") << "Darwin"
                                << "10.0.0.1" << QString() << (bsd_form + QStringList{"10.0.0.1"});
        QTest::newRow("darwin") << "darwin"
                                << "10.0.0.1" << QString() << (bsd_form + QStringList{"10.0.0.1"});
        QTest::newRow("FreeBSD") << "FreeBSD"
                                 << "10.0.0.1" << QString() << (bsd_form + QStringList{"10.0.0.1"});
        QTest::newRow("freebsd") << "freebsd"
                                 << "10.0.0.1" << QString() << (bsd_form + QStringList{"10.0.0.1"});
        QTest::newRow("Windows") << "Windows"
                                 << "10.0.0.1" << sys32 << (win_form + QStringList{"10.0.0.1"});
        QTest::newRow("WINDOWS") << "WINDOWS"
                                 << "10.0.0.1" << sys32 << (win_form + QStringList{"10.0.0.1"});
        // The folder may come with or without its last backslash; the path must hold exactly one
        // before ping.exe either way.
        QTest::newRow("windows, folder with a final separator")
            << "Windows"
            << "10.0.0.1" << sys32 + "\\" << (win_form + QStringList{"10.0.0.1"});
        // Without the folder no full path can be formed, and the answer is an empty vector, not a
        // bare "ping" left to a search.
        QTest::newRow("windows, no system folder") << "Windows"
                                                   << "10.0.0.1" << QString() << QStringList{};
        QTest::newRow("linux, system folder unused")
            << "Linux"
            << "10.0.0.1" << sys32 << (linux_form + QStringList{"10.0.0.1"});
        // After "--" a leading hyphen is plain text to ping, so the address goes through
        // unchanged.
        QTest::newRow("linux, hyphen") << "Linux"
                                       << "-f" << QString() << (linux_form + QStringList{"-f"});
        QTest::newRow("darwin, hyphen") << "Darwin"
                                        << "-f" << QString() << (bsd_form + QStringList{"-f"});
        QTest::newRow("linux, slash") << "Linux"
                                      << "/t" << QString() << (linux_form + QStringList{"/t"});
        // ping.exe would read this as an option, so an empty vector is expected: nothing to run.
        QTest::newRow("windows, hyphen") << "Windows"
                                         << "-t" << sys32 << QStringList{};
        QTest::newRow("windows, slash") << "Windows"
                                        << "/t" << sys32 << QStringList{};
        // The blank stays inside one element; the address is neither split nor quoted at this
        // level.
        QTest::newRow("windows, blanks") << "windows"
                                         << "a b" << sys32 << (win_form + QStringList{"a b"});
        // A hyphen counts as an option sign at the start only.
        QTest::newRow("windows, hyphen inside")
            << "Windows"
            << "a-b" << sys32 << (win_form + QStringList{"a-b"});
    }
    void argv_by_system()
    {
        QFETCH(QString, os);
        QFETCH(QString, address);
        QFETCH(QString, system_dir);
        QFETCH(QStringList, argv);
        QCOMPARE(ping_argv(os, address, system_dir), argv);
        QCOMPARE(address_reaches_ping(os, address), !argv.isEmpty() || system_dir.isEmpty());
    }

    void program_by_system_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("system_dir");
        QTest::addColumn<QString>("program");
        QTest::newRow("Linux: on PATH") << "Linux"
                                        << ""
                                        << "ping";
        QTest::newRow("Darwin: on PATH") << "Darwin"
                                         << ""
                                         << "ping";
        QTest::newRow("Windows: system folder") << "Windows"
                                                << "C:\\WINDOWS\\system32"
                                                << "C:\\WINDOWS\\system32\\ping.exe";
        QTest::newRow("Windows: folder ending in a separator") << "Windows"
                                                               << "D:\\Win\\System32\\"
                                                               << "D:\\Win\\System32\\ping.exe";
        // An unknown folder gives an empty program name, where the other systems give "ping" and
        // leave the search to PATH.
        QTest::newRow("Windows: folder unknown") << "Windows"
                                                 << ""
                                                 << "";
    }
    void program_by_system()
    {
        QFETCH(QString, os);
        QFETCH(QString, system_dir);
        QFETCH(QString, program);
        QCOMPARE(ping_program(os, system_dir), program);
    }

    // Outputs of Windows' ping (English and Italian, in its documented
    // forms) and of Wine's (captured under Wine 8, the time-out in a network
    // namespace that drops echo requests): on Windows the exit code is
    // trusted only beside a reply of the target.
    void verdict_from_output_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("up");
        // One captured output: file is its name without folder and ending, address the target that
        // was asked for, which the verdict looks for in the text.
        struct Row {
            const char *file;
            int exit_code;
            const char *address;
            bool up;
        };
        // Several files come twice with different exit codes, to show which of the two decides:
        // en-timeout is down with 1 and with 0, while it-success turns from up to down when the
        // code goes from 0 to 1.
        const Row rows[] = {
            {"en-success", 0, "127.0.0.1", true},
            {"en-timeout", 1, "10.20.30.40", false},
            {"en-timeout", 0, "10.20.30.40", false}, // as Wine exits
            {"en-unreachable", 0, "10.20.30.40", false}, // a router's answer, exit 0
            {"en-general-failure", 1, "10.20.30.40", false},
            {"en-general-failure", 0, "10.20.30.40", false},
            {"en-ttl-expired", 0, "10.20.30.40", false},
            {"en-ipv6-success", 0, "::1", true},
            {"en-name-ipv6-success", 0, "gateway.example", true},
            {"en-ipv6-unreachable", 0, "fd00::40", false},
            {"en-unknown-host", 1, "nohost.invalid", false},
            {"en-unknown-host", 0, "nohost.invalid", false},
            {"it-success", 0, "127.0.0.1", true},
            {"it-success", 1, "127.0.0.1", false}, // the exit code still counts
            {"it-timeout", 1, "10.20.30.40", false},
            {"it-unreachable", 0, "10.20.30.40", false},
            {"it-general-failure", 0, "10.20.30.40", false},
            {"it-ipv6-success", 0, "::1", true},
            {"wine-success", 0, "127.0.0.1", true},
            {"wine-timeout", 0, "127.1.2.3", false},
            {"wine-unknown-host", 1, "nohost.invalid", false},
        };
        // The exit code is part of the row's name, so that two rows over the same file can be told
        // apart in a report.
        for (const Row &r : rows)
            QTest::addRow("Windows %s exit %d", r.file, r.exit_code)
                << "Windows" << QString(r.file) << r.exit_code << QString(r.address) << r.up;
        // Elsewhere the exit code alone decides, whatever the output says.
        QTest::addRow("Linux, exit 0") << "linux"
                                       << "en-timeout" << 0 << "10.20.30.40" << true;
        // Text and code contradict each other on purpose in these rows: a successful reply with
        // exit code 1 is down.
        QTest::addRow("Linux, exit 1") << "linux"
                                       << "en-success" << 1 << "127.0.0.1" << false;
        QTest::addRow("macOS, exit 0") << "Darwin"
                                       << "en-unreachable" << 0 << "10.20.30.40" << true;
        QTest::addRow("macOS, exit 2") << "Darwin"
                                       << "en-success" << 2 << "127.0.0.1" << false;
    }
    void verdict_from_output()
    {
        QFETCH(QString, os);
        QFETCH(QString, file);
        QFETCH(int, exit_code);
        QFETCH(QString, address);
        QFETCH(bool, up);
        QFile f(":/ping_output/" + file + ".txt");
        // A missing resource stops the row here with its path, before an empty text could pass for
        // a genuine "down".
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QCOMPARE(ping_verdict(os, exit_code, f.readAll(), address), up);
    }

    void verdict_reads_a_few_kib_at_most()
    {
        QFile f(":/ping_output/en-success.txt");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray reply = f.readAll();
        // Shows that the reply is accepted by itself, so the refusal below can come from the
        // filler alone. The filler is ping_output_limit bytes long, which puts the first byte of
        // the reply just past the limit.
        QVERIFY(ping_verdict("Windows", 0, reply, "127.0.0.1"));
        // A reply beyond the limit is not read; output without line ends is
        // one long line.
        QVERIFY(
            !ping_verdict("Windows", 0, QByteArray(ping_output_limit, '.') + reply, "127.0.0.1"));
        // Exit code 0 with no output at all is still down on Windows.
        QVERIFY(!ping_verdict("Windows", 0, QByteArray(), "127.0.0.1"));
        // The mark alone is not enough: there is no address of the target and no number after it.
        QVERIFY(!ping_verdict("Windows", 0, "TTL=", "127.0.0.1"));
        // Here the address is present but "x" follows the mark where a number is needed.
        QVERIFY(!ping_verdict("Windows", 0, "Reply from 127.0.0.1: TTL=x time=1ms", "127.0.0.1"));
        // The order of time and TTL and the blanks around "=" do not matter, as long as the
        // address and a number after "TTL=" are there.
        QVERIFY(ping_verdict("Windows", 0, "Reply from 127.0.0.1: time = 1 ms TTL=5", "127.0.0.1"));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPingCommand)
#include "test_ping_command.moc"
