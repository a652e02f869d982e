// SPDX-License-Identifier: GPL-3.0-or-later

// The reachability probe: argument vectors, real ping of the loopback, and a
// fake ping first on PATH for exit codes, hangs, output and missing programs.
#include <QtTest>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QUdpSocket>

#include <atomic>
#include <thread>
#include <vector>

#include "core/monitor/probe.h"
#ifdef Q_OS_WIN
#include "under_wine.h"
#else
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "fake_ping.h"
#endif

using namespace orvalis;

namespace {

bool has_ipv6_loopback()
{
#ifdef Q_OS_WIN
    // Wine's ping knows no IPv6 ("could not find host" for ::1).
    if (running_under_wine())
        return false;
#endif
    QUdpSocket s;
    return s.bind(QHostAddress::LocalHostIPv6, 0);
}

} // namespace

class TestProbe : public QObject {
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
        const QStringList bsd_form{"ping", "-c", "1", "-W", "1000", "--"};
        const QString sys32 = "C:\\Windows\\system32";
        const QStringList win_form{sys32 + "\\ping.exe", "-n", "1", "-w", "1000"};
        QTest::newRow("Linux") << "Linux"
                               << "10.0.0.1" << QString() << (linux_form + QStringList{"10.0.0.1"});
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
        QTest::newRow("windows, folder with a final separator")
            << "Windows"
            << "10.0.0.1" << sys32 + "\\" << (win_form + QStringList{"10.0.0.1"});
        QTest::newRow("windows, no system folder") << "Windows"
                                                   << "10.0.0.1" << QString() << QStringList{};
        QTest::newRow("linux, system folder unused")
            << "Linux"
            << "10.0.0.1" << sys32 << (linux_form + QStringList{"10.0.0.1"});
        QTest::newRow("linux, hyphen") << "Linux"
                                       << "-f" << QString() << (linux_form + QStringList{"-f"});
        QTest::newRow("darwin, hyphen") << "Darwin"
                                        << "-f" << QString() << (bsd_form + QStringList{"-f"});
        QTest::newRow("linux, slash") << "Linux"
                                      << "/t" << QString() << (linux_form + QStringList{"/t"});
        QTest::newRow("windows, hyphen") << "Windows"
                                         << "-t" << sys32 << QStringList{};
        QTest::newRow("windows, slash") << "Windows"
                                        << "/t" << sys32 << QStringList{};
        QTest::newRow("windows, blanks") << "windows"
                                         << "a b" << sys32 << (win_form + QStringList{"a b"});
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
        struct Row {
            const char *file;
            int exit_code;
            const char *address;
            bool up;
        };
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
        for (const Row &r : rows)
            QTest::addRow("Windows %s exit %d", r.file, r.exit_code)
                << "Windows" << QString(r.file) << r.exit_code << QString(r.address) << r.up;
        // Elsewhere the exit code alone decides, whatever the output says.
        QTest::addRow("Linux, exit 0") << "linux"
                                       << "en-timeout" << 0 << "10.20.30.40" << true;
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
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QCOMPARE(ping_verdict(os, exit_code, f.readAll(), address), up);
    }

    void verdict_reads_a_few_kib_at_most()
    {
        QFile f(":/ping_output/en-success.txt");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray reply = f.readAll();
        QVERIFY(ping_verdict("Windows", 0, reply, "127.0.0.1"));
        // A reply beyond the limit is not read; output without line ends is
        // one long line.
        QVERIFY(
            !ping_verdict("Windows", 0, QByteArray(ping_output_limit, '.') + reply, "127.0.0.1"));
        QVERIFY(!ping_verdict("Windows", 0, QByteArray(), "127.0.0.1"));
        QVERIFY(!ping_verdict("Windows", 0, "TTL=", "127.0.0.1"));
        QVERIFY(!ping_verdict("Windows", 0, "Reply from 127.0.0.1: TTL=x time=1ms", "127.0.0.1"));
        QVERIFY(ping_verdict("Windows", 0, "Reply from 127.0.0.1: time = 1 ms TTL=5", "127.0.0.1"));
    }

    void real_ping_of_ipv4_loopback() { QVERIFY(ping_host("127.0.0.1")); }

    void real_ping_of_ipv6_loopback()
    {
        if (!has_ipv6_loopback())
            QSKIP("no IPv6 loopback on this machine");
        QVERIFY(ping_host("::1"));
    }

#ifndef Q_OS_WIN // the fake ping is a script found on PATH; Windows runs the system's ping.exe
    void fake_ping_gets_the_exact_argument_vector()
    {
        FakePing fake;
        QVERIFY(ping_host("127.0.0.1"));
        QVERIFY(ping_host("host with spaces"));
        QVERIFY(ping_host("-f"));
        QVERIFY(ping_host("$(touch x); `id`"));
        const QList<QStringList> calls = fake.calls();
        QCOMPARE(calls.size(), 4);
        const QStringList opts{"-c", "1", "-W", "1", "--"};
        QCOMPARE(calls[0], opts + QStringList{"127.0.0.1"});
        QCOMPARE(calls[1], opts + QStringList{"host with spaces"});
        QCOMPARE(calls[2], opts + QStringList{"-f"});
        QCOMPARE(calls[3], opts + QStringList{"$(touch x); `id`"});
    }

    // How the child ends decides the verdict: exit code 0 only. A child
    // that reads its input gets the null device, not the program's.
    void only_exit_code_zero_is_up_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("result");
        QTest::newRow("exit 0") << QByteArray("FAKE_PING_EXIT") << QByteArray("0") << true;
        QTest::newRow("exit 1") << QByteArray("FAKE_PING_EXIT") << QByteArray("1") << false;
        QTest::newRow("exit 2") << QByteArray("FAKE_PING_EXIT") << QByteArray("2") << false;
        QTest::newRow("exit 255") << QByteArray("FAKE_PING_EXIT") << QByteArray("255") << false;
        QTest::newRow("killed by SIGTERM")
            << QByteArray("FAKE_PING_SIGNAL") << QByteArray("TERM") << false;
        QTest::newRow("killed by SIGKILL")
            << QByteArray("FAKE_PING_SIGNAL") << QByteArray("KILL") << false;
        QTest::newRow("reads its input to the end")
            << QByteArray("FAKE_PING_READ_INPUT") << QByteArray("1") << true;
    }
    void only_exit_code_zero_is_up()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, result);
        FakePing fake;
        fake.set(variable.constData(), value);
        QElapsedTimer t;
        t.start();
        QCOMPARE(ping_host("127.0.0.1"), result);
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));
    }

    void hanging_child_is_killed_after_three_seconds()
    {
        FakePing fake;
        fake.set("FAKE_PING_HANG", "1");
        QElapsedTimer t;
        t.start();
        QVERIFY(!ping_host("127.0.0.1"));
        const qint64 ms = t.elapsed();
        QVERIFY2(ms >= 2900 && ms < 4500, qPrintable(QString::number(ms)));
    }

    void output_never_blocks_the_child()
    {
        FakePing fake;
        fake.set("FAKE_PING_FLOOD", "1");
        QElapsedTimer t;
        t.start();
        QVERIFY(ping_host("127.0.0.1"));
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));
    }

    void no_ping_on_path_is_false_at_once()
    {
        QTemporaryDir empty;
        const QByteArray old = qgetenv("PATH");
        qputenv("PATH", empty.path().toUtf8());
        QElapsedTimer t;
        t.start();
        const bool r = ping_host("127.0.0.1");
        const qint64 ms = t.elapsed();
        qputenv("PATH", old);
        QVERIFY(!r);
        QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    }

    // Both ways of waiting for the child give the same outcome, and leave no
    // child behind, running or unreaped: the descriptor of Linux, and the
    // looking of systems without one.
    void both_ways_of_waiting_data()
    {
        QTest::addColumn<bool>("looking");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("code"); // -1: none
        for (const bool looking : {false, true}) {
            const char *how = looking ? "looking" : "descriptor";
            QTest::addRow("%s: exit 0", how)
                << looking << QByteArray("FAKE_PING_EXIT") << QByteArray("0") << 0;
            QTest::addRow("%s: exit 3", how)
                << looking << QByteArray("FAKE_PING_EXIT") << QByteArray("3") << 3;
            QTest::addRow("%s: SIGKILL", how)
                << looking << QByteArray("FAKE_PING_SIGNAL") << QByteArray("KILL") << -1;
            QTest::addRow("%s: hangs", how)
                << looking << QByteArray("FAKE_PING_HANG") << QByteArray("1") << -1;
        }
    }
    void both_ways_of_waiting()
    {
#ifdef Q_OS_WIN
        QSKIP("the probe starts ping through QProcess on Windows");
#else
        QFETCH(bool, looking);
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(int, code);
        FakePing fake;
        fake.set(variable.constData(), value);
        const int limit_ms = 400;
        QElapsedTimer t;
        t.start();
        const std::optional<int> got = run_quietly(
            {QStringLiteral("ping"), QStringLiteral("--"), QStringLiteral("127.0.0.1")}, limit_ms,
            looking ? ChildWait::looking : ChildWait::best);
        const qint64 ms = t.elapsed();
        QCOMPARE(got.value_or(-1), code);
        if (variable == "FAKE_PING_HANG")
            QVERIFY2(ms >= limit_ms && ms < limit_ms + 1500, qPrintable(QString::number(ms)));
        else
            QVERIFY2(ms < limit_ms, qPrintable(QString::number(ms)));
        errno = 0;
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), pid_t(-1)); // no child of ours is left
        QCOMPARE(errno, ECHILD);
#endif
    }

    // Both ways of starting the child: the outcome, the search of PATH, and
    // the start the child gets.
    void both_ways_of_starting_data()
    {
        QTest::addColumn<bool>("spawn");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("code"); // -1: none
        for (const bool spawn : {false, true}) {
            const char *how = spawn ? "posix_spawn" : "best";
            QTest::addRow("%s: exit 0", how) << spawn << "exit 0" << 0;
            QTest::addRow("%s: exit 3", how) << spawn << "exit 3" << 3;
            QTest::addRow("%s: SIGKILL", how) << spawn << "signal" << -1;
            QTest::addRow("%s: not on PATH", how) << spawn << "missing" << -1;
            QTest::addRow("%s: a file that is no program first", how)
                << spawn << "not executable first" << 0;
            QTest::addRow("%s: a path", how) << spawn << "path" << 0;
        }
    }
    void both_ways_of_starting()
    {
#ifdef Q_OS_WIN
        QSKIP("the probe starts ping through QProcess on Windows");
#else
        QFETCH(bool, spawn);
        QFETCH(QString, setup);
        QFETCH(int, code);
        FakePing fake;
        QTemporaryDir dir;
        QString program = QStringLiteral("ping");
        const QByteArray path = qgetenv("PATH");
        if (setup == "exit 3")
            fake.set("FAKE_PING_EXIT", "3");
        if (setup == "signal")
            fake.set("FAKE_PING_SIGNAL", "KILL");
        if (setup == "missing")
            qputenv("PATH", dir.path().toUtf8());
        if (setup == "not executable first") {
            QFile f(dir.filePath(QStringLiteral("ping")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 9\n");
            f.close();
            qputenv("PATH", dir.path().toUtf8() + ":" + path);
        }
        if (setup == "path")
            program = QStringLiteral(ORVALIS_TEST_SUPPORT_DIR "/fake-ping/ping");
        const std::optional<int> got = run_quietly(
            {program, QStringLiteral("--"), QStringLiteral("127.0.0.1")}, 2000, ChildWait::best,
            spawn ? ChildStart::posix_spawn : ChildStart::best);
        qputenv("PATH", path);
        QCOMPARE(got.value_or(-1), code);
        errno = 0;
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), pid_t(-1)); // no child of ours is left
        QCOMPARE(errno, ECHILD);
#endif
    }

    // What the child starts with, the same both ways: the null device on its
    // standard streams, no signal blocked even when the probing thread blocks
    // some, SIGPIPE's default action, and what the program ignores still
    // ignored. (The C library's own signals, above 31, are its business.)
    void both_ways_give_the_child_the_same_start()
    {
#ifndef Q_OS_LINUX
        QSKIP("read from /proc");
#else
        sigset_t usr1, old_mask;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &usr1, &old_mask);
        struct sigaction ignore = {}, old_pipe = {}, old_hup = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &old_pipe);
        sigaction(SIGHUP, &ignore, &old_hup);
        QTemporaryDir dir;
        QStringList seen;
        for (const ChildStart start : {ChildStart::best, ChildStart::posix_spawn}) {
            const QString n = QString::number(int(start));
            // A shell reads its descriptors (its own, as it started); cp
            // copies its own status, signals as it started with them.
            const QString fds = dir.filePath(QStringLiteral("fds") + n);
            const QString status = dir.filePath(QStringLiteral("status") + n);
            QCOMPARE(run_quietly({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                  QStringLiteral("exec 3>\"$0\"; for f in 0 1 2; do"
                                                 " l=$(readlink /proc/$$/fd/$f); echo \"$l\" >&3;"
                                                 " done"),
                                  fds},
                                 5000, ChildWait::best, start)
                         .value_or(-1),
                     0);
            QCOMPARE(
                run_quietly({QStringLiteral("cp"), QStringLiteral("/proc/self/status"), status},
                            5000, ChildWait::best, start)
                    .value_or(-1),
                0);
            QFile f(fds), g(status);
            QVERIFY(f.open(QIODevice::ReadOnly) && g.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("/dev/null\n/dev/null\n/dev/null\n"));
            qulonglong blocked = ~0ull, ignored = ~0ull;
            for (const QByteArray &line : g.readAll().split('\n')) {
                if (line.startsWith("SigBlk:"))
                    blocked = line.mid(7).trimmed().toULongLong(nullptr, 16);
                if (line.startsWith("SigIgn:"))
                    ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
            }
            seen.append(QStringLiteral("blocked %1, ignored %2")
                            .arg(blocked & 0x7fffffff, 0, 16)
                            .arg(ignored & 0x7fffffff, 0, 16));
        }
        pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
        sigaction(SIGPIPE, &old_pipe, nullptr);
        sigaction(SIGHUP, &old_hup, nullptr);
        QCOMPARE(seen[0], seen[1]);
        QCOMPARE(seen[0], QStringLiteral("blocked 0, ignored %1").arg(1 << (SIGHUP - 1), 0, 16));
#endif
    }

    void many_threads_probe_at_once()
    {
        FakePing fake;
        fake.set("FAKE_PING_FAIL", "bad");
        std::atomic<int> ok{0}, failed{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 12; ++i)
            threads.emplace_back([&, i] {
                for (int k = 0; k < 3; ++k)
                    (ping_host(i % 3 == 0 ? "bad" : "good") ? ok : failed)++;
            });
        for (auto &t : threads)
            t.join();
        QCOMPARE(failed.load(), 4 * 3);
        QCOMPARE(ok.load(), 8 * 3);
    }
#endif
};

QTEST_GUILESS_MAIN(TestProbe)
#include "test_probe.moc"
