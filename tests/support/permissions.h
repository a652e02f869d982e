// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Cases about file permissions. Permissions do not bind root, so as root
// these cases are skipped and run again as the unprivileged user nobody by
// the *_unprivileged tests (run_unprivileged.sh).
#include <QFile>
#include <QString>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_WIN
// Windows has no such modes (a folder the user may not write to is made by
// its access list; the Windows tests have their own case of it).
#define ORVALIS_SKIP_AS_ROOT() QSKIP("POSIX permission modes: not on Windows")
#else
#define ORVALIS_SKIP_AS_ROOT()                                                                     \
    do {                                                                                           \
        if (::geteuid() == 0)                                                                      \
            QSKIP("permissions do not bind root: this case runs unprivileged in its "              \
                  "*_unprivileged test");                                                          \
    } while (false)
#endif

// Gives a file or folder the mode `mode` while it lives, its old mode back
// after (so that a failing check still leaves a folder that can be removed).
class TemporaryMode {
public:
    TemporaryMode(const QString &path, mode_t mode) : path_(QFile::encodeName(path))
    {
        struct stat st {};
        ok_ = ::stat(path_.constData(), &st) == 0;
        old_ = st.st_mode & 07777;
        ok_ = ok_ && ::chmod(path_.constData(), mode) == 0;
    }
    ~TemporaryMode() { restore(); }
    TemporaryMode(const TemporaryMode &) = delete;
    TemporaryMode &operator=(const TemporaryMode &) = delete;

    bool ok() const { return ok_; }
    void restore()
    {
        if (ok_)
            ::chmod(path_.constData(), old_);
        ok_ = false;
    }

private:
    QByteArray path_;
    mode_t old_ = 0;
    bool ok_ = false;
};
