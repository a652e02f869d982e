// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Throw-away certificates and local SMTP servers for the e-mail tests.
// Everything lives in a temporary folder and on 127.0.0.1; each server picks
// its own port, exits by itself after a while, and is ended by its PID when
// the test is done with it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QStringList>
#include <QTemporaryDir>

#include "python_tool.h"

namespace orvalis::testing {

// ThreadSanitizer ends a program that starts a thread once it has started a
// child process while it had threads ("starting new threads after
// multi-threaded fork"): the servers here are child processes, and the
// OAuth token refresh starts Qt's network threads. Cases that do both skip
// under it; the other sanitizers and the main build run them.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool UNDER_THREAD_SANITIZER = true;
#else
inline constexpr bool UNDER_THREAD_SANITIZER = false;
#endif

// A test CA with server certificates made by the openssl command.
class TestPki {
public:
    // Makes: ca.pem; server (127.0.0.1 and localhost) srv.pem/srv.key;
    // other.pem/other.key for another host name, signed by the same CA;
    // rogue.pem/rogue.key for 127.0.0.1, signed by an unknown CA.
    bool make(QString *error)
    {
        if (!dir_.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        QFile ext(path("ext.cnf"));
        if (!ext.open(QIODevice::WriteOnly))
            return fail(error, ext.errorString());
        ext.write("[srv]\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                  "[other]\nsubjectAltName=DNS:otherhost.invalid\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        ext.close();
        return make_ca("ca", error) && make_ca("rogue_ca", error)
               && make_leaf("srv", "ca", "srv", error) && make_leaf("other", "ca", "other", error)
               && make_leaf("rogue", "rogue_ca", "srv", error);
    }

    QString path(const QString &name) const { return dir_.filePath(name); }
    QList<QSslCertificate> ca() const { return QSslCertificate::fromPath(path("ca.pem")); }
    QStringList cert_args(const QString &leaf) const
    {
        return {QStringLiteral("--cert"), path(leaf + ".pem"), QStringLiteral("--key"),
                path(leaf + ".key")};
    }

private:
    static bool fail(QString *error, const QString &why)
    {
        if (error)
            *error = why;
        return false;
    }

    bool openssl(const QStringList &args, QString *error)
    {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit
            || p.exitCode() != 0)
            return fail(error, QStringLiteral("openssl ") + args.join(' ') + ": "
                                   + QString::fromUtf8(p.readAllStandardError()));
        return true;
    }

    bool make_ca(const QString &name, QString *error)
    {
        return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "2",
                        "-subj", "/CN=Orvalis test " + name, "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"},
                       error);
    }

    bool make_leaf(const QString &name, const QString &ca, const QString &section, QString *error)
    {
        return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                        "/CN=" + name},
                       error)
               && openssl({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey",
                           ca + ".key", "-CAcreateserial", "-out", name + ".pem", "-days", "2",
                           "-extfile", "ext.cnf", "-extensions", section},
                          error);
    }

    QTemporaryDir dir_;
};

// One of the Python servers of tests/support, started with Debian's
// interpreter; reports the port it bound.
class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess &) = delete;
    ~ServerProcess() { stop(); }

    bool start(const QString &script, const QStringList &args, QString *error)
    {
        p_.setProgram(QStringLiteral(ORVALIS_PYTHON));
        p_.setArguments(QStringList{support_script(script)} + args);
        p_.setProcessChannelMode(QProcess::SeparateChannels);
        p_.start();
        if (!p_.waitForStarted(10000))
            return set(error, p_.errorString());
        while (!p_.canReadLine()) {
            if (!p_.waitForReadyRead(20000)) {
                set(error, QStringLiteral("server did not start: ")
                               + QString::fromUtf8(p_.readAllStandardError()));
                stop();
                return false;
            }
        }
        const QByteArray line = p_.readLine().trimmed();
        if (!line.startsWith("PORT "))
            return set(error, QString::fromUtf8(line));
        port_ = quint16(line.mid(5).toUInt());
        return port_ != 0;
    }

    // The same, for a test that only needs to know whether it worked: why
    // not goes to the test's output.
    bool start(const QString &script, const QStringList &args)
    {
        QString err;
        const bool ok = start(script, args, &err);
        if (!ok)
            qWarning("%s: %s", qPrintable(script), qPrintable(err));
        return ok;
    }

    quint16 port() const { return port_; }
    QString port_text() const { return QString::number(port_); }

    // Ends the server by its own PID (QProcess kills exactly its child).
    void stop()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }

private:
    static bool set(QString *error, const QString &why)
    {
        if (error)
            *error = why;
        return false;
    }

    QProcess p_;
    quint16 port_ = 0;
};

} // namespace orvalis::testing
