// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the soak's report and HTML summary must say, worked out from the
// script alone, and the comparison of both documents with it.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

#include "soak_sim.h"

namespace orvalis::soak {

struct ExpectedOutage {
    QDateTime start;
    QDateTime end;
    qint64 duration_ms;
};

struct ExpectedAddress {
    QString address;
    qint64 total = 0;
    qint64 failed = 0;
    std::vector<ExpectedOutage> outages;
};

struct Expected {
    QDateTime start;
    QDateTime end;
    std::vector<ExpectedAddress> addresses;
    qint64 probes = 0;
    qint64 failed = 0;
    qsizetype outages = 0;
    qsizetype closed_outages = 0; // ended by an answer within the run
};

// The facts of a run of `script` over `addresses` that starts at `start`,
// with one probe a second: each failed probe takes FAILED_PROBE_MS, each
// answer OK_PROBE_MS; an outage runs from its first failed probe's end to
// the next answer's end, or to the run's end.
Expected expected_run(const Script &script, const QStringList &addresses, const QDateTime &start);

// Each returns one message per difference (empty when the document says
// exactly what is expected).
QStringList check_report(const QString &report, const Expected &want);
QStringList check_html(const QString &html, const Expected &want);

// `v` written with std::to_chars: fixed with `decimals` digits, or whole.
QString fixed(double v, int decimals);
QString whole(qint64 v);

} // namespace orvalis::soak
