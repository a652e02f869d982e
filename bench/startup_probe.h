// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Start-up probe shared by the two programs bench_startup compares: reports
// on stdout the moment the main window has been painted for the first time
// (CLOCK_MONOTONIC, in nanoseconds), then, after a second of idling, the
// resident set size, then runs `before_quit` if given, and quits.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>

#include "bench_util.h"

namespace orvalis::bench {

class StartupProbe : public QObject {
public:
    explicit StartupProbe(QWidget *window, std::function<void()> before_quit = {})
        : before_quit_(std::move(before_quit))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            watched->removeEventFilter(this);
            // Reported once this paint is done and the loop is back.
            QTimer::singleShot(0, this, [this] {
                std::printf("SHOWN %lld\n", (long long)monotonic_ns());
                std::fflush(stdout);
                QTimer::singleShot(1000, this, [this] {
                    std::printf("RSS %lld\n", (long long)rss_bytes());
                    std::fflush(stdout);
                    if (before_quit_)
                        before_quit_();
                    QApplication::quit();
                });
            });
        }
        return false;
    }

private:
    std::function<void()> before_quit_;
    bool painted_ = false;
};

} // namespace orvalis::bench
