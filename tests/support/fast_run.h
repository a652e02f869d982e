// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A window whose runs go in fast motion (see fast_motion.h).
#include <QPushButton>
#include <QTest>

#include <memory>

#include "app_fixture.h"
#include "fast_motion.h"
#include "in_dir.h"
#include "setup_parts.h"

namespace orvalis {

// A window whose runs use the fast clock and the fake probe, with the
// working directory in its temporary folder. The clock runs `factor` times
// faster than real time: a test that counts probes chooses one slow enough
// that a busy machine's late wake-ups of the workers cost it none.
struct FastRunWindow {
    FastClock fast;
    FakeProbe probe;
    std::unique_ptr<AppFixture> f;
    std::unique_ptr<InDir> in;
    MainWindow *app = nullptr;

    explicit FastRunWindow(double factor = 50.0) : fast(factor)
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
        if (run_going(app) || !setup_parts(app).start->isEnabled()) {
            app->stop_run();
            wait_for_end();
        }
    }
    FastRunWindow(const FastRunWindow &) = delete;
    FastRunWindow &operator=(const FastRunWindow &) = delete;

    bool wait_for_end(int timeout_ms = 20000)
    {
        return QTest::qWaitFor(
            [&] { return setup_parts(app).start->isEnabled() && !run_going(app); }, timeout_ms);
    }
};

} // namespace orvalis
