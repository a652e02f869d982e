// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/log/log_clock.h"

#include <QDateTime>

#include "core/common/text_format.h"

namespace orvalis {

QString LogClock::text_at(qint64 utc_ms)
{
    // Whole seconds, rounded down also before 1970.
    const qint64 second = utc_ms / 1000 - (utc_ms % 1000 < 0 ? 1 : 0);
    if (second != second_) {
        text_ = clock_time(QDateTime::fromMSecsSinceEpoch(utc_ms));
        second_ = second;
        ++conversions_;
    }
    return text_;
}

} // namespace orvalis
