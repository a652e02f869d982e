// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs in fast motion: a clock for the UI thread and the workers that runs
// faster than real time, and a probe that answers from a table instead of
// the network.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <mutex>

#include "core/monitor/worker.h"

namespace orvalis {

// Wall and monotonic clock that run `factor` times faster than real time,
// for the window and the workers alike.
class FastClock {
public:
    explicit FastClock(double factor) : factor_(factor) {}
    double seconds() const
    {
        return factor_
               * std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    QDateTime wall() const { return base_.addMSecs(qRound64(seconds() * 1000.0)); }
    WorkerClock worker_clock() const
    {
        WorkerClock c;
        c.wall_now = [this] { return wall(); };
        c.mono_now = [this] { return seconds(); };
        // The program's own sleep, which never ends early, on the
        // fast-motion time.
        c.sleep_for = [sleep = WorkerClock::system().sleep_for, f = factor_](double sec) {
            sleep(sec / f);
        };
        return c;
    }

private:
    double factor_;
    QDateTime base_ = QDateTime(QDate(2025, 3, 5), QTime(9, 0, 0));
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Probe results by address: fails on the listed probe numbers (1-based).
class FakeProbe {
public:
    void fail(const QString &address, QList<int> numbers)
    {
        std::lock_guard l(m_);
        fails_[address] = std::move(numbers);
    }
    ProbeFn fn()
    {
        return [this](const QString &a) {
            std::lock_guard l(m_);
            const int n = ++count_[a];
            return !fails_.value(a).contains(n);
        };
    }
    // How many probes of `address` were made so far.
    int calls(const QString &address)
    {
        std::lock_guard l(m_);
        return count_.value(address);
    }

private:
    std::mutex m_;
    QHash<QString, int> count_;
    QHash<QString, QList<int>> fails_;
};

} // namespace orvalis
