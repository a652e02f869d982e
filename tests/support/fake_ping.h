// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Puts the fake ping of tests/support/fake-ping first on PATH for the
// lifetime of the object and reads back the argument vectors it was called
// with. Set the FAKE_PING_* variables (see the script) through set().
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class FakePing {
public:
    FakePing() : old_path_(qgetenv("PATH"))
    {
        qputenv("PATH", QByteArray(ORVALIS_TEST_SUPPORT_DIR "/fake-ping:") + old_path_);
        set("FAKE_PING_LOG", dir_.filePath("calls.log").toUtf8());
    }
    ~FakePing()
    {
        qputenv("PATH", old_path_);
        for (const char *v :
             {"FAKE_PING_LOG", "FAKE_PING_EXIT", "FAKE_PING_HANG", "FAKE_PING_FLOOD",
              "FAKE_PING_FAIL", "FAKE_PING_SIGNAL", "FAKE_PING_READ_INPUT"})
            qunsetenv(v);
    }
    FakePing(const FakePing &) = delete;
    FakePing &operator=(const FakePing &) = delete;

    void set(const char *name, const QByteArray &value) { qputenv(name, value); }

    // One entry per call: its arguments without the program name.
    QList<QStringList> calls() const
    {
        QFile f(dir_.filePath("calls.log"));
        QList<QStringList> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList args;
            for (const QByteArray &a : line.split('\0'))
                args << QString::fromUtf8(a);
            args.removeLast(); // after the final NUL
            out << args;
        }
        return out;
    }

private:
    QByteArray old_path_;
    QTemporaryDir dir_;
};
