// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the system's ping is told and what its output says, for every system
// by its name (common/system_name.h): pure functions of text, with no
// process and no system call, so that one system's tests run every other
// system's reading too. Whatever ping's output tells beyond up or down is
// read here.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace orvalis {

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

} // namespace orvalis
