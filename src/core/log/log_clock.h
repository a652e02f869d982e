// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The time stamp of activity log lines, "HH:mm:ss" in local time.
//
// Every conversion to local time takes the process-wide time-zone locks (Qt's
// and the C library's, which also checks the zone file each time), and the
// address workers take them too, for every probe; a UI thread that converts
// for every log line ends up waiting whenever a worker holding them waits for
// a core. LogClock converts once per second of UTC and hands out the same
// text for every line of that second: a UTC second is one local second, so
// the text is the one a conversion would give.
#include <QString>
#include <QtGlobal>

#include <limits>

namespace orvalis {

class LogClock {
public:
    // The local "HH:mm:ss" of `utc_ms` milliseconds since the epoch.
    QString text_at(qint64 utc_ms);
    // How many conversions were made, for tests.
    qint64 conversions() const { return conversions_; }

private:
    qint64 second_ = std::numeric_limits<qint64>::min();
    QString text_;
    qint64 conversions_ = 0;
};

} // namespace orvalis
