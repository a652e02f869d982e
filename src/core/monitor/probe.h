#pragma once
// One reachability probe through the system's ping command.
#include <QString>
#include <QStringList>

namespace orvalis {

// Runs `ping` once for `address`; true when it exits with 0 within 3 s.
// Never throws; any failure is false. Safe to call from any thread.
bool ping_host(const QString &address);

// The name of the system this program runs on: "Windows", or the kernel's
// name elsewhere ("linux", "darwin", "freebsd", ...).
QString probe_system_name();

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

} // namespace orvalis
