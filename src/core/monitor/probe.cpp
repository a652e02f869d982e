// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/monitor/probe.h"

#include <QProcess>

#include "core/common/system_name.h"
#include "core/monitor/ping_command.h"
#include "core/monitor/probe_process.h"

namespace orvalis {

namespace {

// ping itself waits one second for the reply, so this longer limit leaves room for starting the
// process and ends one that hangs.
constexpr int probe_timeout_ms = 3000;

} // namespace

namespace probe_process {

std::optional<ChildEnd> run_with_qprocess(const QStringList &argv, bool read_output, int timeout_ms,
                                          const std::function<void(QProcess &)> &prepare)
{
    QProcess proc;
    proc.setStandardInputFile(QProcess::nullDevice());
    if (read_output) {
        // Read while the child runs (waitForFinished drains the pipe),
        // so it never blocks on a full one.
        proc.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        // Output goes straight to the null device: no pipe that could fill.
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.setStandardErrorFile(QProcess::nullDevice());
    }
    // Must come before start(), which is when QProcess applies its settings; it can also override
    // the channels chosen above.
    if (prepare)
        prepare(proc);
    // `argv` must not be empty, since first() needs an element; ping_host returns before this for
    // an empty one.
    proc.start(argv.first(), argv.mid(1));
    if (!proc.waitForFinished(timeout_ms)) {
        // waitForFinished is also false when the program never started; then nothing is running to
        // kill.
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            // No time limit here: the kill cannot be ignored, and the child has to be collected
            // before `proc` is destroyed.
            proc.waitForFinished(-1);
        }
        return std::nullopt;
    }
    if (proc.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return ChildEnd{proc.exitCode(), read_output ? proc.read(ping_output_limit) : QByteArray()};
}

} // namespace probe_process

bool ping_host(const QString &address)
{
    try {
        const QString os_name = system_name();
        const QStringList argv = ping_argv(os_name, address, probe_process::system_directory());
        if (argv.isEmpty())
            return false;
        const std::optional<probe_process::ChildEnd> end = probe_process::run_ping(
            argv, ping_verdict_reads_output(os_name), probe_timeout_ms);
        // A failed start, a time-out and a crash all leave `end` empty and so count as down.
        return end && ping_verdict(os_name, end->exit_code, end->output, address);
    } catch (...) {
        return false;
    }
}

} // namespace orvalis
