// SPDX-License-Identifier: GPL-3.0-or-later

// CPU per probe of the whole program, its ping children included, against
// the same ping command started as many times with posix_spawn in the
// program's own pattern: all addresses together, once a second. Goals: at
// most 1.2 times those bursts per probe, and the program's own share at most
// 10% of its total. Also shown: the pings started one after the other, each
// alone on the machine, which makes every ping cheaper than any pattern of
// twenty at once can be.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

#include "core/monitor/probe.h"
#include "core/run/run_looks.h"
#include "core/run/run_session.h"
#include "core/setup/form_check.h"
#include "program_run.h"

#include "bench_util.h"

using orvalis::bench::Cpu;
using orvalis::bench::cpu_now;
using orvalis::bench::cpu_since;

extern char **environ;

namespace {

// Starts one ping of `address` the plain way: posix_spawnp, output to
// /dev/null. Its pid, or 0.
pid_t start_bare_ping(const char *address)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const char *args[] = {"ping", "-c", "1", "-W", "1", "--", address, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "ping", &fa, nullptr, const_cast<char **>(args), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : 0;
}

bool bare_ping_ended_well(pid_t pid)
{
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}

// One ping after the other, each waited for.
bool bare_ping(const char *address) { return bare_ping_ended_well(start_bare_ping(address)); }

// The program's own pattern without the program: all addresses started
// together once a second, `probes` pings in all. How many ended well.
qint64 burst_pings(const QStringList &addresses, qint64 probes)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    qint64 ok = 0;
    for (qint64 done = 0, burst = 0; done < probes; ++burst) {
        std::this_thread::sleep_until(start + std::chrono::seconds(burst));
        std::vector<pid_t> pids;
        for (qsizetype i = 0; i < addresses.size() && done < probes; ++i, ++done)
            pids.push_back(start_bare_ping(qPrintable(addresses[i])));
        for (pid_t pid : pids)
            ok += bare_ping_ended_well(pid);
    }
    return ok;
}

// The engine alone: the same workers and probe for the same time, with a
// sink that only counts, so the window's share shows as the difference.
struct EngineRun {
    qint64 probes = 0;
    Cpu cpu;
};

EngineRun run_engine(const QStringList &addresses, double minutes)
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
    orvalis::begin_run(s, addresses, QDateTime::currentDateTime());
    const orvalis::WorkerClock clock = orvalis::WorkerClock::system();
    for (const QString &a : addresses) {
        orvalis::AddressStats *rec = s.records->find(a);
        const orvalis::WorkerRun shared{s.running, s.gate, *s.start_time, s.paused_sec};
        s.worker_threads->emplace_back([=, &sink] {
            orvalis::run_address_worker(a, minutes, *rec, shared, clock, orvalis::ping_host, sink);
        });
    }
    for (auto &t : *s.worker_threads)
        t.join();
    EngineRun out;
    out.cpu = cpu_since(cpu0);
    for (const auto &[a, st] : *s.records)
        out.probes += st.total;
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList addresses = orvalis::bench::loopback(20);

    const auto run = orvalis::bench::run_program(addresses, "0.25");
    const Cpu program = run.cpu;
    const qint64 probes = std::accumulate(run.probes.begin(), run.probes.end(), qint64(0));

    const Cpu before_bare = cpu_now();
    qint64 bare_ok = 0;
    for (qint64 i = 0; i < probes; ++i)
        bare_ok += bare_ping(qPrintable(addresses[int(i % addresses.size())]));
    const Cpu bare = cpu_since(before_bare);

    const Cpu before_burst = cpu_now();
    const qint64 burst_ok = burst_pings(addresses, probes);
    const Cpu burst = cpu_since(before_burst);

    const EngineRun engine = run_engine(addresses, 0.25);

    const double per_probe = program.total() / double(probes);
    const double bare_per_probe = bare.total() / double(probes);
    const double burst_per_probe = burst.total() / double(probes);
    const double ratio = per_probe / burst_per_probe;
    const double own_share = program.self / program.total();
    std::printf("program: %lld probes over %.1f s; CPU self %.3f s + children %.3f s\n",
                static_cast<long long>(probes), run.wall_seconds, program.self, program.children);
    std::printf("bare posix_spawn loop: %lld probes (%lld ok); CPU self %.3f s + children %.3f s\n",
                static_cast<long long>(probes), static_cast<long long>(bare_ok), bare.self,
                bare.children);
    std::printf("bare posix_spawn bursts (all addresses together, once a second): %lld probes "
                "(%lld ok); CPU self %.3f s + children %.3f s\n",
                static_cast<long long>(probes), static_cast<long long>(burst_ok), burst.self,
                burst.children);
    std::printf("CPU per probe: program %.2f ms, bursts %.2f ms, one by one %.2f ms; "
                "program / bursts %.3f, program / one by one %.3f\n",
                per_probe * 1000.0, burst_per_probe * 1000.0, bare_per_probe * 1000.0, ratio,
                per_probe / bare_per_probe);
    std::printf("program's own share of its CPU: %.1f%%\n", own_share * 100.0);
    std::printf("engine alone (no window): %lld probes; CPU self %.3f s + children %.3f s; "
                "own share %.1f%%, own CPU per probe %.3f ms (whole program: %.3f ms)\n",
                static_cast<long long>(engine.probes), engine.cpu.self, engine.cpu.children,
                100.0 * engine.cpu.self / engine.cpu.total(),
                1000.0 * engine.cpu.self / double(engine.probes),
                1000.0 * program.self / double(probes));
    orvalis::bench::goal_at_most("CPU per probe, program / bare posix_spawn bursts", ratio, 1.2);
    orvalis::bench::no_goal("CPU per probe, program / bare posix_spawn one by one",
                            per_probe / bare_per_probe);
    orvalis::bench::goal_at_most("program's own share of its CPU", own_share * 100.0, 10, "%", 1);
    return 0;
}
