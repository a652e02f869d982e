// SPDX-License-Identifier: GPL-3.0-or-later

// The reachability probe's process: real ping of the loopback, and a fake
// ping first on PATH for exit codes, hangs, output and missing programs.
// Its arguments and the reading of its output: test_ping_command.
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
#include "core/monitor/probe_posix.h"
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "fake_ping.h"
#endif

using namespace orvalis;

namespace {

// Starts real child processes through ping_host, which answers up or down, and run_quietly, which
// gives the exit code or nothing. FakePing takes the place of the system's ping in most tests, and
// FAKE_PING_ variables tell it how to behave. These variables and PATH belong to the whole
// process, so they are set before a child starts, and a test that changes PATH itself puts it back
// before its checks on the outcome. Elapsed time is checked along with the result, since a child
// that was killed and one that failed can give the same answer. The IPv6 test runs only where a
// socket can be bound to that loopback.
bool has_ipv6_loopback()
{
#ifdef Q_OS_WIN
    // Wine's ping knows no IPv6 ("could not find host" for ::1).
    if (running_under_wine())
        return false;
#endif
    // Port 0 asks for any free port, so the bind fails for want of the address and not because a
    // port is taken. Nothing is sent, and the socket closes on return.
    QUdpSocket s;
    return s.bind(QHostAddress::LocalHostIPv6, 0);
}

} // namespace

class TestProbe : public QObject {
    Q_OBJECT
private slots:
    void real_ping_of_ipv4_loopback() { QVERIFY(ping_host("127.0.0.1")); }

    void real_ping_of_ipv6_loopback()
    {
        // A machine without IPv6 is no fault of the probe, so the test is skipped and not failed.
        if (!has_ipv6_loopback())
            QSKIP("no IPv6 loopback on this machine");
        QVERIFY(ping_host("::1"));
    }

#ifndef Q_OS_WIN // the fake ping is a script found on PATH; Windows runs the system's ping.exe
    void fake_ping_gets_the_exact_argument_vector()
    {
        // Must be built before the first probe, or the system's ping would answer and no call
        // would be recorded.
        FakePing fake;
        QVERIFY(ping_host("127.0.0.1"));
        QVERIFY(ping_host("host with spaces"));
        QVERIFY(ping_host("-f"));
        // Text that a shell would run or expand. It must arrive letter for letter as one argument,
        // which shows that no shell stands between the probe and ping.
        QVERIFY(ping_host("$(touch x); `id`"));
        const QList<QStringList> calls = fake.calls();
        // Checked before the list is indexed below; a probe that started no child, or two, shows
        // up here.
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
        // A child ended by a signal has no exit code, and that must count as down, not as 0.
        QTest::newRow("killed by SIGTERM")
            << QByteArray("FAKE_PING_SIGNAL") << QByteArray("TERM") << false;
        QTest::newRow("killed by SIGKILL")
            << QByteArray("FAKE_PING_SIGNAL") << QByteArray("KILL") << false;
        // The null device gives end of file at once, so this child ends normally; on a terminal or
        // an open pipe it would wait until it is killed.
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
        // Stays under the three seconds after which a child is killed, so a row that got its
        // "false" from the time-out fails here.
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
        // The lower bound shows that the child was given its full time, the upper one that it was
        // really stopped; the width leaves room for a busy machine.
        QVERIFY2(ms >= 2900 && ms < 4500, qPrintable(QString::number(ms)));
    }

    void output_never_blocks_the_child()
    {
        FakePing fake;
        // A child that writes into a pipe nobody empties stops once the pipe is full, and would
        // then be killed as hanging. Being up well before three seconds rules that out.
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
        // Put back before the checks, because a failing QVERIFY returns from the test at once and
        // later tests would search an empty folder.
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
        // Four endings for each way of waiting, with the same code expected from both.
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
        // Set before the child starts, as it gets its environment at that moment.
        fake.set(variable.constData(), value);
        const int limit_ms = 400;
        QElapsedTimer t;
        t.start();
        // Nothing is returned for a child ended by a signal or by the limit; value_or turns both
        // into the -1 of the rows.
        const std::optional<int> got = run_quietly(
            {QStringLiteral("ping"), QStringLiteral("--"), QStringLiteral("127.0.0.1")}, limit_ms,
            looking ? ChildWait::looking : ChildWait::best);
        const qint64 ms = t.elapsed();
        QCOMPARE(got.value_or(-1), code);
        // SIGKILL and the hang both give -1, so time tells them apart: the hang must use up its
        // 400 ms, and the other endings must be noticed before that limit.
        if (variable == "FAKE_PING_HANG")
            QVERIFY2(ms >= limit_ms && ms < limit_ms + 1500, qPrintable(QString::number(ms)));
        else
            QVERIFY2(ms < limit_ms, qPrintable(QString::number(ms)));
        // Cleared first, so that an ECHILD left from an earlier call cannot satisfy the check
        // below. With WNOHANG, waitpid returns 0 for a child still running and its id for one not
        // yet reaped; -1 with ECHILD means there is none.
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
        // Read after FakePing is built, so the value kept and put back is the one in force while
        // the fake is in use.
        const QByteArray path = qgetenv("PATH");
        if (setup == "exit 3")
            fake.set("FAKE_PING_EXIT", "3");
        if (setup == "signal")
            fake.set("FAKE_PING_SIGNAL", "KILL");
        // The folder is still empty here, so the search finds nothing and no code comes back.
        if (setup == "missing")
            qputenv("PATH", dir.path().toUtf8());
        // The file written here gets no execute permission. The search must pass over it and go on
        // to the fake ping in the next folder: code 0 shows that it did, while 9 would mean the
        // script was run.
        if (setup == "not executable first") {
            QFile f(dir.filePath(QStringLiteral("ping")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 9\n");
            f.close();
            qputenv("PATH", dir.path().toUtf8() + ":" + path);
        }
        // A name with a slash in it is used as it is, without a search of PATH.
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
        // A blocked signal stays blocked across fork and exec unless it is cleared, so the mask of
        // this thread is what the child must not inherit.
        sigaddset(&usr1, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &usr1, &old_mask);
        struct sigaction ignore = {}, old_pipe = {}, old_hup = {};
        ignore.sa_handler = SIG_IGN;
        // Ignored signals also survive exec. SIGPIPE must be put back to its default for the
        // child, while SIGHUP, ignored just below, must stay ignored.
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
            // The path in fds becomes $0 of the script, and descriptor 3 writes to it, which
            // leaves 0, 1 and 2 as the child got them. $$ remains the shell's own id inside
            // $(...), so readlink looks at the shell and not at the pipe of the substitution.
            QCOMPARE(run_quietly({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                  QStringLiteral("exec 3>\"$0\"; for f in 0 1 2; do"
                                                 " l=$(readlink /proc/$$/fd/$f); echo \"$l\" >&3;"
                                                 " done"),
                                  fds},
                                 5000, ChildWait::best, start)
                         .value_or(-1),
                     0);
            // /proc/self is whoever reads it, here cp itself, so the copy holds the child's own
            // masks.
            QCOMPARE(
                run_quietly({QStringLiteral("cp"), QStringLiteral("/proc/self/status"), status},
                            5000, ChildWait::best, start)
                    .value_or(-1),
                0);
            QFile f(fds), g(status);
            QVERIFY(f.open(QIODevice::ReadOnly) && g.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("/dev/null\n/dev/null\n/dev/null\n"));
            // All bits set to begin with, so a status file without these lines fails the
            // comparison and cannot pass for "nothing blocked".
            qulonglong blocked = ~0ull, ignored = ~0ull;
            for (const QByteArray &line : g.readAll().split('\n')) {
                if (line.startsWith("SigBlk:"))
                    blocked = line.mid(7).trimmed().toULongLong(nullptr, 16);
                if (line.startsWith("SigIgn:"))
                    ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
            }
            // Signal n is bit n-1 of the mask, so 0x7fffffff keeps signals 1 to 31.
            seen.append(QStringLiteral("blocked %1, ignored %2")
                            .arg(blocked & 0x7fffffff, 0, 16)
                            .arg(ignored & 0x7fffffff, 0, 16));
        }
        // The test's own mask and signal actions are put back before the results are compared, as
        // a failed comparison leaves the test at once.
        pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
        sigaction(SIGPIPE, &old_pipe, nullptr);
        sigaction(SIGHUP, &old_hup, nullptr);
        QCOMPARE(seen[0], seen[1]);
        // SIGHUP is signal 1, so the expected mask is 1 << 0, or 1; an ignored SIGPIPE, signal 13,
        // would add 1000 in hexadecimal.
        QCOMPARE(seen[0], QStringLiteral("blocked 0, ignored %1").arg(1 << (SIGHUP - 1), 0, 16));
#endif
    }

    void many_threads_probe_at_once()
    {
        FakePing fake;
        // Set before the threads exist, since changing the environment while other threads read it
        // is not safe. The value is the address for which the fake fails.
        fake.set("FAKE_PING_FAIL", "bad");
        std::atomic<int> ok{0}, failed{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 12; ++i)
            threads.emplace_back([&, i] {
                // Threads 0, 3, 6 and 9 ask for "bad", the other eight for "good", three times
                // each: 12 failures and 24 successes. A mix-up between children started at the
                // same moment would shift these counts. The counters are atomic because all
                // threads add to them, and i is copied because the loop goes on changing it.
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
