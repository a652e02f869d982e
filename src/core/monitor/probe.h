// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One reachability probe through the system's ping command.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvalis {

// Runs `ping` once for `address`; true when it exits with 0 within 3 s.
// Never throws; any failure is false. Safe to call from any thread.
bool ping_host(const QString &address);

// False when the system's ping would read `address` as an option of its own:
// on Windows, whose ping has no end-of-options marker, an address that
// starts with "-" or "/". Elsewhere "--" keeps every address an address.
bool address_reaches_ping(const QString &os_name, const QString &address);

// The ping program for the system named `os_name`. On Windows it is ping.exe
// in the system folder `system_dir` (never one found in the program's or the
// working folder first), or nothing when that folder is unknown; elsewhere
// "ping", looked up on PATH.
QString ping_program(const QString &os_name, const QString &system_dir);

// The argument vector (program first) for the system named `os_name` (any
// case): one echo request, waiting one second for the reply. Empty when the
// address must not reach ping at all or there is no program to run.
QStringList ping_argv(const QString &os_name, const QString &address,
                      const QString &system_dir = {});

// How much of ping's output the verdict reads; the rest is thrown away.
inline constexpr qsizetype ping_output_limit = 4096;

// Whether the system named `os_name` needs ping's output for its verdict:
// Windows' ping exits with 0 when a router answers "destination host
// unreachable" (Wine's even on a time-out), so there the exit code alone
// cannot be trusted.
bool ping_verdict_reads_output(const QString &os_name);

// The probe's verdict from ping's exit code and, where the system needs it,
// its output (at most ping_output_limit bytes, in any code page). Elsewhere
// than on Windows the exit code alone: 0 is up. On Windows the exit code
// must be 0 and the output must hold a reply from the target: a line with
// "TTL=" (never translated), or, for an IPv6 target, whose replies carry no
// TTL, a line that names the target's address followed by ":" and a time
// in milliseconds ("time<1ms", "durata=12ms").
bool ping_verdict(const QString &os_name, int exit_code, QByteArrayView output,
                  const QString &address);

#ifndef Q_OS_WIN
// How run_quietly waits for its child: through a descriptor that the kernel
// makes readable when the child ends (Linux), or by looking now and then
// with growing pauses (other systems, or any system for `looking`).
enum class ChildWait { best, looking };

// How run_quietly starts its child: through vfork (Linux), or through
// posix_spawn (other systems, or any system for `posix_spawn`). Both give the
// child the same start: no signal blocked, SIGPIPE's default action, the
// program's other ignored signals still ignored.
enum class ChildStart { best, posix_spawn };

// Starts `argv` (program first, looked up on PATH, no shell) with standard
// input, output and error on the null device, and waits up to `timeout_ms`
// for its end; a child still running then is killed. Its exit code, or
// nothing when it did not start, was killed or died of a signal. The child
// is never left running or unreaped. Safe to call from any thread.
std::optional<int> run_quietly(const QStringList &argv, int timeout_ms,
                               ChildWait how = ChildWait::best,
                               ChildStart start = ChildStart::best);
#endif

#ifdef Q_OS_WIN
// For tests: called with the creation flags of every ping child just before
// it starts (nullptr: nobody). Set it while no probe runs.
void set_probe_creation_observer(void (*observer)(unsigned long flags));
// For tests: Qt's own flags as it prepares them for a program that has a
// console window (Qt adds CREATE_NO_WINDOW only for one without). Set it
// while no probe runs.
void set_probe_flags_as_with_a_console(bool as_with_a_console);
// For tests: the folder whose ping.exe the probe runs instead of the system
// folder's (empty: the system folder). Set it while no probe runs.
void set_probe_system_dir(const QString &dir);
#endif

} // namespace orvalis
