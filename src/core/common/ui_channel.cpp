// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/ui_channel.h"

namespace orvalis {

std::shared_ptr<UiChannel> UiChannel::create(QObject *receiver)
{
    return std::shared_ptr<UiChannel>(new UiChannel(receiver));
}

bool UiChannel::post(std::function<void()> f)
{
    std::lock_guard lock(m_);
    if (!open_)
        return false;
    queue_.push_back(std::move(f));
    // Only the first closure of a batch wakes the receiver; the others are
    // picked up by the same drain. The receiver cannot go away meanwhile:
    // its owner closes the channel (under this lock) first.
    if (queue_.size() == 1)
        QMetaObject::invokeMethod(
            receiver_, [self = shared_from_this()] { self->drain(); }, Qt::QueuedConnection);
    return true;
}

void UiChannel::close()
{
    std::lock_guard lock(m_);
    open_ = false;
    queue_.clear();
}

bool UiChannel::is_open() const
{
    std::lock_guard lock(m_);
    return open_;
}

void UiChannel::drain()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_);
        batch.swap(queue_);
    }
    for (auto &f : batch) {
        // A closure of this batch may have closed the channel.
        if (!is_open())
            return;
        f();
    }
}

} // namespace orvalis
