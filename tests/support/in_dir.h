// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Changes the working directory for the lifetime of the object.
#include <QDir>
#include <QString>

class InDir {
public:
    explicit InDir(const QString &dir) : old_(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~InDir() { QDir::setCurrent(old_); }
    InDir(const InDir &) = delete;
    InDir &operator=(const InDir &) = delete;

private:
    QString old_;
};
