// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/monitor/run_gate.h"

namespace orvalis {

void RunGate::open()
{
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    cv_.notify_all();
}

void RunGate::close()
{
    // No notify: closing lets no waiter through.
    std::lock_guard lock(mutex_);
    open_ = false;
}

bool RunGate::is_open() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

void RunGate::wake()
{
    {
        // `running` changes outside this mutex. Locking it waits out a thread that has read the
        // old value but is not yet asleep, which would otherwise miss the notify.
        std::lock_guard lock(mutex_);
    }
    cv_.notify_all();
}

void RunGate::wait(const std::atomic<bool> &running)
{
    std::unique_lock lock(mutex_);
    ++waiting_;
    cv_.wait(lock, [&] { return open_ || !running.load(); });
    --waiting_;
}

int RunGate::waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

} // namespace orvalis
