// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs one of the Python helpers of tests/support with Debian's interpreter.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvalis::testing {

inline QString support_script(const QString &name)
{
    return QStringLiteral(ORVALIS_TEST_SUPPORT_DIR "/") + name;
}

// The e-mail facts of email_facts.py for a raw message; empty on failure
// (the reason goes to `error`).
inline QJsonObject parse_email(const QByteArray &raw, QString *error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(ORVALIS_PYTHON), {support_script(QStringLiteral("email_facts.py"))});
    p.write(raw);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace orvalis::testing
