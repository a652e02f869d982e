// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Stand-ins for the worker's clocks, probe and UI: a simulated clock that
// only moves when a probe or a sleep moves it (so runs of minutes take
// milliseconds), a scripted probe, and a sink that records what the worker
// posts.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "core/monitor/worker.h"

namespace orvalis::testing {

class SimClock {
public:
    explicit SimClock(QDateTime base = QDateTime(QDate(2025, 3, 5), QTime(14, 0, 0)))
        : base_(std::move(base))
    {
    }

    QDateTime base() const { return base_; }
    double seconds() const
    {
        std::lock_guard l(m_);
        return t_;
    }
    QDateTime wall() const
    {
        std::lock_guard l(m_);
        return base_.addMSecs(qRound64((t_ + wall_shift_) * 1000.0));
    }
    // Sets the wall clock (not the monotonic one) forward or back.
    void shift_wall(double sec)
    {
        std::lock_guard l(m_);
        wall_shift_ += sec;
    }
    void advance(double sec)
    {
        std::lock_guard l(m_);
        t_ += sec;
    }
    WorkerClock clock()
    {
        WorkerClock c;
        c.wall_now = [this] { return wall(); };
        c.mono_now = [this] { return 5000.0 + seconds(); };
        c.sleep_for = [this](double sec) {
            sleeps.push_back(sec);
            advance(sec);
        };
        return c;
    }
    std::vector<double> sleeps; // written by the one worker using this clock

private:
    QDateTime base_;
    mutable std::mutex m_;
    double t_ = 0.0;
    double wall_shift_ = 0.0;
};

// One probe step: its result and how long it takes on the simulated clock.
struct Step {
    Step(bool ok_ = true, double takes_ = 0.1, std::function<void()> during_ = {})
        : ok(ok_), takes(takes_), during(std::move(during_))
    {
    }
    bool ok;
    double takes;
    std::function<void()> during; // runs while the probe "runs"
};

// Probes in script order; after the script, `then` for every further probe.
class ScriptedProbe {
public:
    ScriptedProbe(SimClock &clock, std::deque<Step> script, Step then = {})
        : clock_(clock), script_(std::move(script)), then_(std::move(then))
    {
    }
    ProbeFn fn()
    {
        return [this](const QString &) {
            Step s = then_;
            if (!script_.empty()) {
                s = script_.front();
                script_.pop_front();
            }
            ++calls;
            if (s.during)
                s.during();
            clock_.advance(s.takes);
            return s.ok;
        };
    }
    int calls = 0;

private:
    SimClock &clock_;
    std::deque<Step> script_;
    Step then_;
};

struct Posted {
    bool has_result = false;
    ProbeResult result;
    QString message;
    LogTag tag = LogTag::info;
};

class RecordingSink : public WorkerSink {
public:
    void log_line(const QString &message, LogTag tag) override
    {
        push(Posted{false, {}, message, tag});
    }
    void probe_and_log(const ProbeResult &result, const QString &message, LogTag tag) override
    {
        push(Posted{true, result, message, tag});
    }
    // Adds a line of our own (for example where a pause was pressed).
    void mark(const QString &message) { push(Posted{false, {}, message, LogTag::warning}); }

    std::vector<Posted> all() const
    {
        std::lock_guard l(m_);
        return posted_;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const Posted &p : all())
            out << p.message;
        return out;
    }
    std::vector<ProbeResult> results() const
    {
        std::vector<ProbeResult> out;
        for (const Posted &p : all())
            if (p.has_result)
                out.push_back(p.result);
        return out;
    }
    // Waits (really) until at least n items were posted.
    bool wait_for(size_t n, int timeout_ms = 5000)
    {
        std::unique_lock l(m_);
        return cv_.wait_for(l, std::chrono::milliseconds(timeout_ms),
                            [&] { return posted_.size() >= n; });
    }

private:
    void push(Posted p)
    {
        {
            std::lock_guard l(m_);
            posted_.push_back(std::move(p));
        }
        cv_.notify_all();
    }
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<Posted> posted_;
};

} // namespace orvalis::testing
