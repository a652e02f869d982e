/*
 * The worker returns without touching its arguments, and the clock and the remaining text come
 * back default-built.
 */
#include "monitor/worker.h"

namespace orvalis {

WorkerClock WorkerClock::system() { return {}; }

void run_address_worker(const QString &, double, IpStats &, const WorkerRun &, const WorkerClock &,
                        const ProbeFn &, WorkerSink &) {}

QString remaining_text(double) { return {}; }

} // namespace orvalis
