// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Waiting for a widget to be done with what it was asked for, instead of
// waiting a fixed time and hoping it was: on a busy machine, or under a
// sanitizer, a first paint can come later than any such time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QWidget>

namespace orvalis::testing {

// Turns the event loop until `w`, the widgets inside it and its window have
// gone `quiet_turns` turns in a row without a paint, an update or layout
// request, a move or a resize. Each turn hands out every posted event and
// every timer that is due, so what was asked for before (a first paint, the
// layout that a model's reset asks for through a zero-time timer, the
// update that follows it) is done by then, however long it took; a time
// plays no part. False when `w` was still busy after `timeout_ms`.
inline bool settle(QWidget *w, int timeout_ms = 20000, int quiet_turns = 3)
{
    class Watch : public QObject {
    public:
        explicit Watch(QWidget *w) : w_(w) {}
        bool busy = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            switch (e->type()) {
            case QEvent::Paint:
            case QEvent::UpdateRequest:
            case QEvent::LayoutRequest:
            case QEvent::Move:
            case QEvent::Resize:
                if (o->isWidgetType()) {
                    auto *x = static_cast<QWidget *>(o);
                    busy = busy || x == w_->window() || x == w_ || w_->isAncestorOf(x);
                }
                break;
            default:
                break;
            }
            return false;
        }

    private:
        QWidget *w_;
    } watch(w);
    QCoreApplication::instance()->installEventFilter(&watch);
    const QDeadlineTimer deadline(timeout_ms);
    int quiet = 0;
    while (quiet < quiet_turns && !deadline.hasExpired()) {
        watch.busy = false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = watch.busy ? 0 : quiet + 1;
    }
    QCoreApplication::instance()->removeEventFilter(&watch);
    return quiet >= quiet_turns;
}

} // namespace orvalis::testing
