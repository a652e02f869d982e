// SPDX-License-Identifier: GPL-3.0-or-later

// The probe's process on Windows: ping.exe from the system folder, started
// through QProcess without a console window, its output read for the
// verdict.
#include "core/monitor/probe_windows.h"

#include <QProcess>

#include <atomic>

#include <windows.h>

#include "core/monitor/probe_process.h"

namespace orvalis {

namespace {

std::atomic<void (*)(unsigned long)> creation_observer{nullptr};
std::atomic<bool> flags_as_with_a_console{false};
QString system_dir_override; // set by tests while no probe runs

} // namespace

void set_probe_creation_observer(void (*observer)(unsigned long flags))
{
    creation_observer = observer;
}

void set_probe_flags_as_with_a_console(bool as_with_a_console)
{
    flags_as_with_a_console = as_with_a_console;
}

void set_probe_system_dir(const QString &dir) { system_dir_override = dir; }

namespace probe_process {

QString system_directory()
{
    if (!system_dir_override.isEmpty())
        return system_dir_override;
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return QString::fromWCharArray(buf, int(n));
}

std::optional<ChildEnd> run_ping(const QStringList &argv, bool read_output, int timeout_ms)
{
    return run_with_qprocess(argv, read_output, timeout_ms, [](QProcess &proc) {
        // No console window flashing up once a second per address: Qt
        // leaves the flag out when the program has a console window.
        proc.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
            if (flags_as_with_a_console)
                args->flags &= ~DWORD(CREATE_NO_WINDOW);
            args->flags |= CREATE_NO_WINDOW;
            if (auto *observer = creation_observer.load())
                observer(args->flags);
        });
    });
}

} // namespace probe_process

} // namespace orvalis
