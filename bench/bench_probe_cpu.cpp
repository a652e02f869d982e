// SPDX-License-Identifier: GPL-3.0-or-later

// CPU per probe of the whole program, its ping children included, against a
// bare loop that starts the same ping command with posix_spawn as many
// times. Goals: at most 1.2 times the bare loop per probe, and the
// program's own share at most 10% of its total.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <numeric>

#include "core/monitor/form_check.h"
#include "core/monitor/probe.h"
#include "core/monitor/run_looks.h"
#include "core/monitor/run_state.h"
#include "program_run.h"

#include "bench_util.h"

using orvalis::bench::Cpu;
using orvalis::bench::cpu_now;
using orvalis::bench::cpu_since;

extern char **environ;

namespace {

// One ping of `address` the plain way: posix_spawnp, output to /dev/null, wait.
bool bare_ping(const char *address)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const char *args[] = {"ping", "-c", "1", "-W", "1", "--", address, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "ping", &fa, nullptr, const_cast<char **>(args), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The engine alone: the same workers and probe for the same time, with a
// sink that only counts, so the window's share shows as the difference.
struct EngineRun {
    qint64 probes = 0;
    Cpu cpu;
};

EngineRun run_engine(const QStringList &ips, double minutes)
{
    class Counting final : public orvalis::WorkerSink {
    public:
        void log_line(const QString &, orvalis::LogTag) override {}
        void probe_and_log(const orvalis::ProbeResult &, const QString &, orvalis::LogTag) override
        {
        }
    } sink;
    orvalis::RunSession s;
    const Cpu cpu0 = cpu_now();
    orvalis::begin_run(s, ips, QDateTime::currentDateTime());
    const orvalis::WorkerClock clock = orvalis::WorkerClock::system();
    for (const QString &a : ips) {
        orvalis::IpStats *rec = s.ip_data->find(a);
        const orvalis::WorkerRun shared{s.testing, s._run_event, *s.start_time,
                                        s._total_paused_sec};
        s.test_threads->emplace_back([=, &sink] {
            orvalis::run_address_worker(a, minutes, *rec, shared, clock, orvalis::ping_host, sink);
        });
    }
    for (auto &t : *s.test_threads)
        t.join();
    EngineRun out;
    out.cpu = cpu_since(cpu0);
    for (const auto &[a, st] : *s.ip_data)
        out.probes += st.total;
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList ips = orvalis::bench::loopback(20);

    const auto run = orvalis::bench::run_program(ips, "0.25");
    const Cpu program = run.cpu;
    const qint64 probes = std::accumulate(run.probes.begin(), run.probes.end(), qint64(0));

    const Cpu before_bare = cpu_now();
    qint64 bare_ok = 0;
    for (qint64 i = 0; i < probes; ++i)
        bare_ok += bare_ping(qPrintable(ips[int(i % ips.size())]));
    const Cpu bare = cpu_since(before_bare);

    const EngineRun engine = run_engine(ips, 0.25);

    const double per_probe = program.total() / double(probes);
    const double bare_per_probe = bare.total() / double(probes);
    const double ratio = per_probe / bare_per_probe;
    const double own_share = program.self / program.total();
    std::printf("program: %lld probes over %.1f s; CPU self %.3f s + children %.3f s\n",
                static_cast<long long>(probes), run.wall_seconds, program.self, program.children);
    std::printf("bare posix_spawn loop: %lld probes (%lld ok); CPU self %.3f s + children %.3f s\n",
                static_cast<long long>(probes), static_cast<long long>(bare_ok), bare.self,
                bare.children);
    std::printf("CPU per probe: program %.2f ms, bare %.2f ms, ratio %.3f\n", per_probe * 1000.0,
                bare_per_probe * 1000.0, ratio);
    std::printf("program's own share of its CPU: %.1f%%\n", own_share * 100.0);
    std::printf("engine alone (no window): %lld probes; CPU self %.3f s + children %.3f s; "
                "own share %.1f%%, own CPU per probe %.3f ms (whole program: %.3f ms)\n",
                static_cast<long long>(engine.probes), engine.cpu.self, engine.cpu.children,
                100.0 * engine.cpu.self / engine.cpu.total(),
                1000.0 * engine.cpu.self / double(engine.probes),
                1000.0 * program.self / double(probes));
    orvalis::bench::goal_at_most("CPU per probe, program / bare posix_spawn loop", ratio, 1.2);
    orvalis::bench::goal_at_most("program's own share of its CPU", own_share * 100.0, 10, "%", 1);
    return 0;
}
