// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/common/ui_channel.h"

namespace orvalis {

// Wakes the channel on the receiver's thread. A posting thread names its
// slot and hands Qt nothing of its own: no object built on that thread is
// read on the receiver's.
class ChannelWaker : public QObject {
    Q_OBJECT
public:
    ChannelWaker(QObject *receiver, std::weak_ptr<UiChannel> channel)
        : QObject(receiver), channel_(std::move(channel))
    {
    }

public Q_SLOTS:
    void wake()
    {
        if (const auto channel = channel_.lock())
            channel->drain();
    }

private:
    const std::weak_ptr<UiChannel> channel_;
};

std::shared_ptr<UiChannel> UiChannel::create(QObject *receiver)
{
    std::shared_ptr<UiChannel> channel(new UiChannel);
    channel->waker_ = new ChannelWaker(receiver, channel);
    return channel;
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
        QMetaObject::invokeMethod(waker_, "wake", Qt::QueuedConnection);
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

#include "ui_channel.moc"
