// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one way from background threads to the UI thread.
//
// Threads hold the channel by shared pointer and post closures; the closures
// run on the receiver's thread, in the order they were posted. A burst of
// posts wakes the receiver once, and the whole batch runs in that one turn
// of its event loop. After close() (called by the owner before it goes
// away) nothing posted runs any more, so a thread that outlives the window
// posts into nothing instead of into a destroyed object.
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace orvalis {

class UiChannel : public std::enable_shared_from_this<UiChannel> {
public:
    // Closures posted to the channel run on `receiver`'s thread.
    static std::shared_ptr<UiChannel> create(QObject *receiver);

    UiChannel(const UiChannel &) = delete;
    UiChannel &operator=(const UiChannel &) = delete;

    // Any thread. Queues `f`; returns false (and drops `f`) once closed.
    bool post(std::function<void()> f);
    // Receiver's thread. Drops whatever is queued; later posts are refused.
    void close();
    bool is_open() const;

private:
    friend class ChannelWaker;
    UiChannel() = default;
    void drain();

    mutable std::mutex m_;
    QObject *waker_ = nullptr; // on the receiver's thread, a child of the receiver
    bool open_ = true;
    std::deque<std::function<void()>> queue_;
};

} // namespace orvalis
