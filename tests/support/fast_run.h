// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs in fast motion for window tests: a clock for the window and the
// workers that runs faster than real time, and a probe that answers from a
// table instead of the network.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <chrono>
#include <mutex>
#include <thread>

#include "app_fixture.h"
#include "core/monitor/worker.h"
#include "in_dir.h"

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
        c.sleep_for = [f = factor_](double sec) {
            std::this_thread::sleep_for(std::chrono::duration<double>(sec / f));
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

private:
    std::mutex m_;
    QHash<QString, int> count_;
    QHash<QString, QList<int>> fails_;
};

// A window whose runs use the fast clock and the fake probe, with the
// working directory in its temporary folder.
struct FastRunWindow {
    FastClock fast{50.0};
    FakeProbe probe;
    std::unique_ptr<AppFixture> f;
    std::unique_ptr<InDir> in;
    MainApp *app = nullptr;

    FastRunWindow()
    {
        AppSeams seams;
        seams.probe = probe.fn();
        seams.clock = fast.worker_clock();
        seams.now = [this] { return fast.wall(); };
        f = std::make_unique<AppFixture>(seams);
        in = std::make_unique<InDir>(f->dir.path());
        app = f->app;
    }
    ~FastRunWindow()
    {
        // Never leave workers behind the window.
        if (app->session.testing.load() || !app->start_btn->isEnabled()) {
            app->stop_test();
            wait_for_end();
        }
    }
    FastRunWindow(const FastRunWindow &) = delete;
    FastRunWindow &operator=(const FastRunWindow &) = delete;

    bool wait_for_end(int timeout_ms = 20000)
    {
        return QTest::qWaitFor([&] { return app->start_btn->isEnabled() && !app->session.testing; },
                               timeout_ms);
    }
};

} // namespace orvalis
