// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A manual-reset event: while open every waiter passes, while closed waiters
// block until it opens. A wait also ends as soon as the run stops running
// (the caller passes the flag; whoever clears it must then call
// open() or wake() so blocked waiters look at it again).
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvalis {

class RunGate {
public:
    void open();
    void close();
    bool is_open() const;
    // Wakes the waiters so they re-check `running`, without opening.
    void wake();
    // Returns when the gate is open or `running` is false.
    void wait(const std::atomic<bool> &running);
    // How many threads are blocked in wait() right now (for tests).
    int waiting() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = true;
    int waiting_ = 0;
};

} // namespace orvalis
