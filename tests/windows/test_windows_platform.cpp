// SPDX-License-Identifier: GPL-3.0-or-later

// What differs on Windows, checked on Windows itself (make test-windows runs
// it under Wine in a private prefix): the probe through the system folder's
// ping.exe without a console window, files with CR LF, report paths with a
// drive letter and "\", the settings file's folder and the scrambling key's
// home folder.
#include <QtTest>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <windows.h>

#include <atomic>

#include "core/common/atomic_file.h"
#include "core/common/system_name.h"
#include "core/common/text_format.h"
#include "core/monitor/ping_command.h"
#include "core/monitor/probe.h"
#include "core/monitor/probe_windows.h"
#include "core/report/report_text.h"
#include "core/settings/config_location.h"
#include "core/settings/scramble.h"

using namespace orvalis;

namespace {

std::atomic<unsigned long> seen_flags{0};
std::atomic<int> seen_children{0};

void observe_creation(unsigned long flags)
{
    seen_flags = flags;
    ++seen_children;
}

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

RunSnapshot one_address()
{
    RunSnapshot run;
    run.start_time = QDateTime(QDate(2026, 12, 15), QTime(14, 0, 0));
    run.end_time = QDateTime(QDate(2026, 12, 15), QTime(14, 1, 0));
    run.records.add(QStringLiteral("127.0.0.1"));
    run.records.find(QStringLiteral("127.0.0.1"))->total = 60;
    return run;
}

QString system_folder()
{
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    return n > 0 && n < MAX_PATH ? QString::fromWCharArray(buf, int(n)) : QString();
}

// Makes the probe run the stand-in ping.exe (from a folder of its own, in
// place of the system folder) for its lifetime, and reads back the
// arguments it was called with.
class StandInPing {
public:
    StandInPing()
    {
        const QString fake = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral(ORVALIS_FAKE_PING_EXE));
        placed_ = QFile::copy(fake, folder_.filePath(QStringLiteral("ping.exe")));
        set_probe_system_dir(QDir::toNativeSeparators(folder_.path()));
        qputenv("ORVALIS_FAKE_PING_LOG",
                QDir::toNativeSeparators(folder_.filePath(QStringLiteral("calls"))).toLocal8Bit());
    }
    ~StandInPing()
    {
        set_probe_system_dir(QString());
        qunsetenv("ORVALIS_FAKE_PING_LOG");
        qunsetenv("ORVALIS_FAKE_PING");
    }
    StandInPing(const StandInPing &) = delete;
    StandInPing &operator=(const StandInPing &) = delete;

    bool placed() const { return placed_; }
    void behave(const char *what) { qputenv("ORVALIS_FAKE_PING", what); }
    QList<QByteArrayList> calls() const
    {
        QList<QByteArrayList> out;
        for (const QByteArray &line :
             read_all(folder_.filePath(QStringLiteral("calls"))).split('\n')) {
            if (line.isEmpty())
                continue;
            QByteArrayList args = line.split('\0');
            args.removeLast();
            out << args;
        }
        return out;
    }

private:
    QTemporaryDir folder_;
    bool placed_ = false;
};

} // namespace

class TestWindowsPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_probe_runs_the_system_folders_ping_without_a_console_window()
    {
        const QString system_dir = system_folder();
        QVERIFY(!system_dir.isEmpty());
        const QStringList argv = ping_argv(system_name(), QStringLiteral("127.0.0.1"), system_dir);
        QCOMPARE(argv.first(), system_dir + QStringLiteral("\\ping.exe"));
        QVERIFY2(QFileInfo::exists(argv.first()), qPrintable(argv.first()));

        // Qt adds CREATE_NO_WINDOW itself for a program without a console
        // window, as this one is under Wine: the probe must add it where
        // Qt would not, in a program that has one.
        set_probe_creation_observer(&observe_creation);
        set_probe_flags_as_with_a_console(true);
        seen_children = 0;
        const bool up = ping_host(QStringLiteral("127.0.0.1"));
        set_probe_flags_as_with_a_console(false);
        set_probe_creation_observer(nullptr);
        QVERIFY(up);
        QCOMPARE(seen_children.load(), 1);
        QVERIFY(seen_flags.load() & CREATE_NO_WINDOW);
    }

    // A name that does not resolve, through a stand-in that says so as
    // Windows does but exits with 0 (no lookup leaves the machine): only a
    // verdict that reads ping's output says down.
    void a_name_that_does_not_resolve_is_down()
    {
        StandInPing ping;
        QVERIFY(ping.placed());
        ping.behave("unknown");
        QVERIFY(!ping_host(QStringLiteral("nohost.invalid")));
        const QByteArrayList expected{"-n", "1", "-w", "1000", "nohost.invalid"};
        QCOMPARE(ping.calls(), QList<QByteArrayList>{expected});
    }

    void an_option_like_address_never_reaches_ping()
    {
        set_probe_creation_observer(&observe_creation);
        seen_children = 0;
        QVERIFY(!ping_host(QStringLiteral("-t")));
        QVERIFY(!ping_host(QStringLiteral("/t")));
        set_probe_creation_observer(nullptr);
        QCOMPARE(seen_children.load(), 0);
    }

    // The stand-in's behaviours, through the real probe: the exit code and
    // the output decide, a hanging ping is killed after 3 s, a flood of
    // output never blocks it.
    void the_probe_with_a_stand_in_ping_data()
    {
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("min_ms");
        QTest::addColumn<int>("max_ms");
        QTest::newRow("reply") << QByteArray("reply") << true << 0 << 2500;
        QTest::newRow("time-out, exit 0") << QByteArray("timeout") << false << 0 << 2500;
        QTest::newRow("reply, exit 1") << QByteArray("exit:1") << false << 0 << 2500;
        QTest::newRow("flood") << QByteArray("flood") << true << 0 << 2500;
        QTest::newRow("hang") << QByteArray("hang") << false << 2900 << 4500;
    }
    void the_probe_with_a_stand_in_ping()
    {
        QFETCH(QByteArray, behaviour);
        QFETCH(bool, up);
        QFETCH(int, min_ms);
        QFETCH(int, max_ms);
        StandInPing ping;
        QVERIFY(ping.placed());
        ping.behave(behaviour.constData());
        QElapsedTimer t;
        t.start();
        QCOMPARE(ping_host(QStringLiteral("127.0.0.1")), up);
        const qint64 ms = t.elapsed();
        QVERIFY2(ms >= min_ms && ms <= max_ms, qPrintable(QString::number(ms)));
        const QByteArrayList expected{"-n", "1", "-w", "1000", "127.0.0.1"};
        QCOMPARE(ping.calls(), QList<QByteArrayList>{expected});
    }

    void files_end_lines_with_cr_lf()
    {
        QCOMPARE(native_line_end(), QStringLiteral("\r\n"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const ReportWrite w = write_report(one_address(), dir.filePath(QStringLiteral("r.txt")));
        QVERIFY2(w.error.isEmpty(), qPrintable(w.error));
        const QByteArray bytes = read_all(w.path);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        QVERIFY(bytes.contains("127.0.0.1"));
    }

    // A relative name is taken against the working folder, not the
    // program's; the path shown has a drive letter and "\".
    void a_relative_report_name_lands_in_the_working_folder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString old_cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const ReportWrite w = write_report(one_address(), QStringLiteral("sub\\..\\rapporto"));
        QDir::setCurrent(old_cwd);
        QVERIFY2(w.error.isEmpty(), qPrintable(w.error));
        const QString expected = QDir::toNativeSeparators(
            QDir(dir.path()).filePath(QStringLiteral("rapporto.txt")));
        QCOMPARE(w.path.toLower(), expected.toLower());
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z]:\\\\")).match(w.path).hasMatch(),
                 qPrintable(w.path));
        QVERIFY(!w.path.contains(QLatin1Char('/')));
        QVERIFY(QFileInfo::exists(expected));
        QVERIFY(!QFileInfo::exists(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rapporto.txt"))));
    }

    void settings_go_beside_a_writable_program_or_to_appdata()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString appdata = QStandardPaths::writableLocation(
            user_config_location(system_name()));
        QVERIFY2(appdata.contains(QStringLiteral("AppData/Roaming"), Qt::CaseInsensitive),
                 qPrintable(appdata));
        const ConfigPlaces portable = config_places(dir.path(), appdata);
        QVERIFY(portable.program_dir_writable);
        QCOMPARE(choose_config_file(portable).in_user_dir, false);
        // The check leaves nothing behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

        // The user's folder is made on the first save, parents included.
        const QString user_dir = dir.filePath(QStringLiteral("Roaming/orvalis"));
        QCOMPARE(make_private_dir(user_dir), QString());
        QCOMPARE(make_private_dir(user_dir), QString()); // already there
        QVERIFY(QFileInfo(user_dir).isDir());
        // A file in the way: the folder that could not be made, and why.
        QVERIFY(QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly));
        const QString error = make_private_dir(dir.filePath(QStringLiteral("file/sub")));
        QVERIFY2(error.startsWith(dir.filePath(QStringLiteral("file")) + QStringLiteral(": ")),
                 qPrintable(error));
    }

    // An installed copy: the program's folder is not writable, so the
    // settings go to %APPDATA%\orvalis, made on the first save. Run from
    // such a folder by read_only_program.sh.
    void settings_of_a_read_only_program_go_to_appdata()
    {
        if (qEnvironmentVariable("ORVALIS_READ_ONLY_PROGRAM") != QStringLiteral("1"))
            QSKIP("run from a read-only folder by read_only_program.sh");
        QCoreApplication::setApplicationName(QStringLiteral("orvalis")); // as the program does
        const QString program_dir = QCoreApplication::applicationDirPath();
        const QString appdata = QStandardPaths::writableLocation(
            user_config_location(system_name()));
        const ConfigPlaces places = config_places(program_dir, appdata);
        QVERIFY(!places.program_dir_writable);
        QVERIFY(!places.file_in_program_dir);
        const ConfigChoice choice = choose_config_file(places);
        QVERIFY(choice.in_user_dir);
        QCOMPARE(QDir::fromNativeSeparators(choice.file).toLower(),
                 (appdata + QStringLiteral("/") + CONFIG_FILE_NAME).toLower());
        QVERIFY2(
            choice.file.contains(QStringLiteral("AppData/Roaming/orvalis/"), Qt::CaseInsensitive),
            qPrintable(choice.file));
        QCOMPARE(make_private_dir(QFileInfo(choice.file).path()), QString());
        QCOMPARE(write_file_atomically(choice.file, QByteArrayLiteral("{}\r\n"), true), QString());
        QCOMPARE(read_all(choice.file), QByteArrayLiteral("{}\r\n"));
        QVERIFY(!QFileInfo::exists(QDir(program_dir).filePath(CONFIG_FILE_NAME)));
    }

    void the_scrambling_key_uses_the_user_profile_folder()
    {
        const QString profile = qEnvironmentVariable("USERPROFILE");
        QVERIFY(!profile.isEmpty());
        QCOMPARE(QDir::fromNativeSeparators(scramble_home_dir()).toLower(),
                 QDir::fromNativeSeparators(profile).toLower());
        const QString enc = scramble(QStringLiteral("segreto"));
        QCOMPARE(unscramble(enc).value_or(QString()), QStringLiteral("segreto"));
    }
};

QTEST_GUILESS_MAIN(TestWindowsPlatform)
#include "test_windows_platform.moc"
