// SPDX-License-Identifier: GPL-3.0-or-later

// Probe cadence: 20 loopback addresses probed by the whole program with the
// real ping for 60 s of active time. Ideal: 60 probes per address; goal:
// every address at least 59.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "bench_util.h"
#include "program_run.h"

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int addresses = 20;
    const double ideal = 60.0;
    const auto run = orvalis::bench::run_program(orvalis::bench::loopback(addresses), "1");

    const auto [mn, mx] = std::minmax_element(run.probes.begin(), run.probes.end());
    const double mean = double(std::accumulate(run.probes.begin(), run.probes.end(), qint64(0)))
                        / double(run.probes.size());
    std::printf("addresses: %d, active time: 60 s, wall time: %.1f s, failed probes: %lld\n",
                addresses, run.wall_seconds, static_cast<long long>(run.failed));
    std::printf("probes per address:");
    for (qint64 p : run.probes)
        std::printf(" %lld", static_cast<long long>(p));
    std::printf("\n");
    std::printf("min %lld  max %lld  mean %.2f  (ideal %.0f)\n", static_cast<long long>(*mn),
                static_cast<long long>(*mx), mean, ideal);
    std::printf("ratio to ideal: min %.3f  mean %.3f\n", double(*mn) / ideal, mean / ideal);
    orvalis::bench::goal_at_least("fewest probes of one address in 60 s (ideal 60)", double(*mn),
                                  59, "", 0);
    return 0;
}
