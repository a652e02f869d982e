// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The probe's process on POSIX systems: started through vfork or
// posix_spawn, waited for through a process descriptor or by looking.
#include <QStringList>

#include <optional>

namespace orvalis {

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

} // namespace orvalis
