// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/settings/config_location.h"

using namespace orvalis;

namespace {

const QString PROGRAM_DIR = QStringLiteral("/opt/orvalis/bin");
const QString USER_DIR = QStringLiteral("/home/anna/.config/orvalis");

// The mode bits of a path, or -1 when it cannot be read.
int mode_of(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The folders the checks below look at, under `base`. A program folder the
// user cannot write in, with and without a settings file, one of the user's
// own, and a home folder with an existing folder of another mode.
void lay_out(const QString &base)
{
    QDir dir(base);
    for (const char *name : {"installed", "installed_with_file", "portable", "home", "home/keep"})
        dir.mkpath(QLatin1String(name));
    QFile file(dir.filePath(QStringLiteral("installed_with_file/") + CONFIG_FILE_NAME));
    if (file.open(QIODevice::WriteOnly))
        file.write("{}");
    file.close();
    for (const char *name : {"installed", "installed_with_file"})
        ::chmod(QFile::encodeName(dir.filePath(QLatin1String(name))).constData(), 0555);
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("home"))).constData(), 0700);
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("home/keep"))).constData(), 0755);
}

// The checks made by the user who runs the program, on the folders of
// lay_out. Returns the failures, one a line; empty when all hold.
QString checks_as_this_user(const QString &base)
{
    QStringList failures;
    const QDir dir(base);
    const QString user_dir = dir.filePath(QStringLiteral("home/.config/orvalis"));

    struct Case {
        const char *folder;
        bool writable, file_there, in_user_dir;
    };
    for (const Case &c :
         {Case{"installed", false, false, true}, Case{"installed_with_file", false, true, false},
          Case{"portable", true, false, false}}) {
        const QString program_dir = dir.filePath(QLatin1String(c.folder));
        const ConfigPlaces places = config_places(program_dir, user_dir);
        if (places.program_dir_writable != c.writable || places.file_in_program_dir != c.file_there)
            failures << QStringLiteral("%1: writable %2, file there %3")
                            .arg(QLatin1String(c.folder))
                            .arg(places.program_dir_writable)
                            .arg(places.file_in_program_dir);
        const ConfigChoice choice = choose_config_file(places);
        if (choice.in_user_dir != c.in_user_dir)
            failures << QStringLiteral("%1: chose %2").arg(QLatin1String(c.folder), choice.file);
    }

    // Made with mode 0700, parents included; what exists stays as it is.
    for (const QString &made : {user_dir, dir.filePath(QStringLiteral("home/keep/orvalis"))}) {
        for (int round = 0; round < 2; ++round) {
            const QString error = make_private_dir(made);
            if (!error.isEmpty())
                failures << QStringLiteral("making %1: %2").arg(made, error);
        }
    }
    for (const char *name : {"home/.config", "home/.config/orvalis", "home/keep/orvalis"})
        if (mode_of(dir.filePath(QLatin1String(name))) != 0700)
            failures << QStringLiteral("%1 has mode %2")
                            .arg(QLatin1String(name))
                            .arg(mode_of(dir.filePath(QLatin1String(name))), 0, 8);
    if (mode_of(dir.filePath(QStringLiteral("home/keep"))) != 0755)
        failures << QStringLiteral("an existing folder changed mode");

    // A folder the user may not make: the one that failed, and why.
    const QString denied = dir.filePath(QStringLiteral("installed/sub/orvalis"));
    const QString error = make_private_dir(denied);
    const QString expected_start = dir.filePath(QStringLiteral("installed/sub"))
                                   + QStringLiteral(": ");
    if (!error.startsWith(expected_start) || error.size() <= expected_start.size())
        failures << QStringLiteral("making a folder in a read-only place said: ") + error;
    if (QFileInfo::exists(denied))
        failures << QStringLiteral("a folder was made where the user may not write");
    return failures.join(QLatin1Char('\n'));
}

} // namespace

class TestConfigLocation : public QObject {
    Q_OBJECT
private slots:
    void user_folder_by_system_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<int>("location");
        QTest::newRow("Windows") << "Windows" << int(QStandardPaths::AppDataLocation);
        QTest::newRow("windows") << "windows" << int(QStandardPaths::AppDataLocation);
        QTest::newRow("linux") << "linux" << int(QStandardPaths::AppConfigLocation);
        QTest::newRow("darwin") << "darwin" << int(QStandardPaths::AppConfigLocation);
        QTest::newRow("freebsd") << "freebsd" << int(QStandardPaths::AppConfigLocation);
    }
    void user_folder_by_system()
    {
        QFETCH(QString, os);
        QFETCH(int, location);
        QCOMPARE(int(user_config_location(os)), location);
    }

    void choice_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("file_there");
        QTest::addColumn<QString>("user_dir");
        QTest::addColumn<QString>("expected");
        const QString beside = PROGRAM_DIR + QStringLiteral("/orvalis_config.json");
        const QString in_user = USER_DIR + QStringLiteral("/orvalis_config.json");
        QTest::newRow("portable, first start") << true << false << USER_DIR << beside;
        QTest::newRow("portable, settings saved") << true << true << USER_DIR << beside;
        QTest::newRow("installed") << false << false << USER_DIR << in_user;
        QTest::newRow("installed, settings beside it") << false << true << USER_DIR << beside;
        QTest::newRow("installed, no user folder known") << false << false << QString() << beside;
        QTest::newRow("portable, no user folder known") << true << false << QString() << beside;
    }
    void choice()
    {
        QFETCH(bool, writable);
        QFETCH(bool, file_there);
        QFETCH(QString, user_dir);
        QFETCH(QString, expected);
        const ConfigChoice got = choose_config_file({PROGRAM_DIR, writable, file_there, user_dir});
        QCOMPARE(got.file, expected);
        // Only the user's folder is ever made by the program.
        QCOMPARE(got.in_user_dir, !expected.startsWith(PROGRAM_DIR));
    }

    // Whether a folder can be written in depends on who asks: the checks run
    // as an unprivileged user (nobody, through setpriv) when the tests run
    // as root, on folders laid out by root; as the user otherwise.
    void places_and_private_folders_for_an_unprivileged_user()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString base = tmp.filePath(QStringLiteral("base"));
        QVERIFY(QDir().mkpath(base));
        ::chmod(QFile::encodeName(tmp.path()).constData(), 0755);
        ::chmod(QFile::encodeName(base).constData(), 0755);
        lay_out(base);

        if (::geteuid() != 0) {
            const QString failures = checks_as_this_user(base);
            QVERIFY2(failures.isEmpty(), qPrintable(failures));
            return;
        }

        const passwd *nobody = ::getpwnam("nobody");
        const group *nogroup = ::getgrnam("nogroup");
        QVERIFY2(nobody && nogroup, "no user nobody or group nogroup on this system");
        for (const char *name : {"portable", "home", "home/keep"}) {
            const QByteArray path = QFile::encodeName(QDir(base).filePath(QLatin1String(name)));
            QCOMPARE(::chown(path.constData(), nobody->pw_uid, nogroup->gr_gid), 0);
        }
        // A copy of this test that the unprivileged user may run.
        const QString copy = tmp.filePath(QStringLiteral("test_config_location"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        ::chmod(QFile::encodeName(copy).constData(), 0755);

        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                     QStringLiteral("--clear-groups"), copy, QStringLiteral("--checks-in"), base});
        QVERIFY2(child.waitForFinished(30000), "the unprivileged checks did not end in 30 s");
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
    }
};

int main(int argc, char *argv[])
{
    // The unprivileged half of the test above.
    if (argc == 3 && qstrcmp(argv[1], "--checks-in") == 0) {
        QCoreApplication app(argc, argv);
        const QString failures = checks_as_this_user(QFile::decodeName(argv[2]));
        if (!failures.isEmpty())
            std::fprintf(stderr, "%s\n", failures.toLocal8Bit().constData());
        return failures.isEmpty() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestConfigLocation t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_config_location.moc"
