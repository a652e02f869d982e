// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Finished runs used by the summary and e-mail tests.
#include <QDateTime>

#include "core/records/run_records.h"

namespace orvalis::fixtures {

inline QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Adds an address with `total` probes of which `failed` failed and the
// given closed outages (start, length in seconds).
inline void add(RunSnapshot &run, const QString &address, qint64 total, qint64 failed,
                const QList<std::pair<QDateTime, double>> &outages = {})
{
    run.records.add(address);
    AddressStats &st = *run.records.find(address);
    st.total = total;
    st.failed = failed;
    for (const auto &[start, length] : outages) {
        st.open_outage(start);
        st.close_outage(start.addMSecs(qint64(length * 1000)));
    }
}

// Two addresses, every probe answered; 3725.9 s long.
inline RunSnapshot clean_run()
{
    RunSnapshot run;
    run.start_time = at(2025, 3, 5, 14, 7, 9, 100);
    run.end_time = run.start_time.addMSecs(3725900);
    add(run, "192.168.1.1", 3700, 0);
    add(run, "10.0.0.1", 3698, 0);
    return run;
}

// An address with three outages (0.4 s, 2.5 s and 3.5 s, the last across
// midnight), one never probed and one without issues.
inline RunSnapshot outage_run()
{
    RunSnapshot run;
    run.start_time = at(2025, 3, 5, 23, 50, 0, 0);
    run.end_time = at(2025, 3, 6, 0, 10, 0, 500);
    add(run, "127.0.0.1", 1190, 5,
        {{at(2025, 3, 5, 23, 52, 10, 200), 0.4},
         {at(2025, 3, 5, 23, 55, 1, 0), 2.5},
         {at(2025, 3, 5, 23, 59, 58, 750), 3.5}});
    add(run, "127.0.0.2", 0, 0);
    add(run, "127.0.0.3", 1201, 0);
    return run;
}

} // namespace orvalis::fixtures
