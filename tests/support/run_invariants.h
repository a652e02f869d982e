// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Checks the invariants of one address's record inside a QtTest function.
#include <QtTest>

#include "core/common/text_format.h"
#include "core/records/run_records.h"

namespace orvalis::testing {

inline void check_invariants(const AddressStats &r)
{
    QVERIFY(r.failed >= 0 && r.failed <= r.total);
    QVERIFY(qint64(r.down_events.size()) <= r.failed);
    QCOMPARE(r.failed > 0, !r.down_events.empty());
    QCOMPARE(r.in_down, !r.down_events.empty() && !r.down_events.back().end.has_value());
    for (size_t i = 0; i < r.down_events.size(); ++i) {
        const DownEvent &e = r.down_events[i];
        if (i + 1 < r.down_events.size())
            QVERIFY(e.end.has_value()); // only the last can be open
        if (e.end) {
            QVERIFY(*e.end >= e.start);
            QCOMPARE(*e.duration, seconds_between(e.start, *e.end));
        }
        if (i > 0)
            QVERIFY(*r.down_events[i - 1].end <= e.start);
    }
    if (r.in_down)
        QCOMPARE(*r.down_start, r.down_events.back().start);
}

} // namespace orvalis::testing
