// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The probe's process, as each system starts it and waits for it: the one
// seam between ping_host (probe.cpp) and the system's own file
// (probe_posix.cpp or probe_windows.cpp). Used by those three files only.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QProcess;

namespace orvalis::probe_process {

// How a ping child ended: its exit code, and its output when it was read.
struct ChildEnd {
    int exit_code = -1;
    QByteArray output;
};

// The folder of the system's own programs; empty where there is none.
QString system_directory();

// Runs `argv` (program first, no shell) with nothing on its standard input,
// waiting up to `timeout_ms` for its end; with `read_output` its standard
// output and error, merged, up to ping_output_limit bytes. Nothing when it
// did not start, did not end in time (it is killed then) or did not exit
// normally. The system's own file.
std::optional<ChildEnd> run_ping(const QStringList &argv, bool read_output, int timeout_ms);

// The same through QProcess, for the systems and cases that use it;
// `prepare` (if any) sees the process just before it starts.
std::optional<ChildEnd> run_with_qprocess(const QStringList &argv, bool read_output, int timeout_ms,
                                          const std::function<void(QProcess &)> &prepare = {});

} // namespace orvalis::probe_process
