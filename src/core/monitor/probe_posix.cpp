// SPDX-License-Identifier: GPL-3.0-or-later

// The probe's process on POSIX systems.
#include "core/monitor/probe_posix.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/monitor/probe_process.h"

extern char **environ;

namespace orvalis {

namespace {

// A child whose exit nobody else collects: ours to wait for and reap.
class SpawnedChild {
public:
    explicit SpawnedChild(pid_t pid) : pid_(pid) {}
    SpawnedChild(const SpawnedChild &) = delete;
    SpawnedChild &operator=(const SpawnedChild &) = delete;
    ~SpawnedChild()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!reaped_) { // never left behind as a zombie or running on
            ::kill(pid_, SIGKILL);
            reap(true);
        }
    }

    // The wait status once the child has ended within `timeout_ms`.
    std::optional<int> wait(int timeout_ms, ChildWait how)
    {
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
        // Rounded up, so the child always gets its whole time.
        auto left_ms = [&] {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
            return std::max<long long>(0, left.count());
        };
#ifdef SYS_pidfd_open
        // Linux: a descriptor that becomes readable when the child ends.
        if (fd_ < 0 && how == ChildWait::best)
            fd_ = int(::syscall(SYS_pidfd_open, pid_, 0));
        if (fd_ >= 0) {
            for (;;) {
                if (reap(false))
                    return status_;
                pollfd p{fd_, POLLIN, 0};
                const long long ms = left_ms();
                const int n = ::poll(&p, 1, int(ms));
                if (n == 0)
                    return reap(false) ? std::optional<int>(status_) : std::nullopt;
                if (n < 0 && errno != EINTR)
                    break; // fall back to looking now and then
            }
        }
#else
        (void)how;
#endif
        // Elsewhere: look, with pauses growing from 1 ms to 20 ms.
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            if (reap(false))
                return status_;
            const long long ms = left_ms();
            if (ms == 0)
                return std::nullopt;
            std::this_thread::sleep_for(std::min(pause, std::chrono::milliseconds(ms)));
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }

private:
    bool reap(bool block)
    {
        if (reaped_)
            return true;
        int status = 0;
        pid_t r;
        do
            r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
        while (r < 0 && errno == EINTR);
        if (r == pid_) {
            status_ = status;
            reaped_ = true;
        } else if (r < 0) {
            reaped_ = true; // ECHILD: nothing left to wait for
            status_ = -1;
        }
        return reaped_;
    }

    pid_t pid_;
    int fd_ = -1;
    bool reaped_ = false;
    int status_ = -1;
};

// The child's start as posix_spawn gives it. Its pid, or nothing when the
// program could not be started.
std::optional<pid_t> start_with_posix_spawn(char **args)
{
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&files) != 0)
        return std::nullopt;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return std::nullopt;
    }
    static const char null_device[] = "/dev/null";
    bool ready = posix_spawn_file_actions_addopen(&files, 0, null_device, O_RDONLY, 0) == 0
                 && posix_spawn_file_actions_addopen(&files, 1, null_device, O_WRONLY, 0) == 0
                 && posix_spawn_file_actions_adddup2(&files, 1, 2) == 0;
    // The child starts with no signal blocked and SIGPIPE's default action,
    // whatever the probing thread has set.
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ready = ready && posix_spawnattr_setsigmask(&attr, &none) == 0
            && posix_spawnattr_setsigdefault(&attr, &pipe) == 0
            && posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t pid = -1;
    const int started = ready ? posix_spawnp(&pid, args[0], &files, &attr, args, environ) : -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (started != 0 || pid <= 0)
        return std::nullopt;
    return pid;
}

#ifdef __linux__
// What the child of vfork needs, all of it prepared by the parent: between
// vfork and execve the child shares the parent's memory and may only make
// system calls.
struct ExecPlan {
    char **args = nullptr;
    std::vector<char *> paths; // where to look for the program, in order
    int null_fd = -1;
    volatile int failed = 0; // set by a child that could not exec
};

// The places execvp would try for `name`: itself when it names a path, else
// each folder of PATH in turn (an empty entry is the current folder).
std::vector<QByteArray> program_paths(const QByteArray &name)
{
    if (name.contains('/'))
        return {name};
    QByteArray path = qgetenv("PATH");
    if (path.isNull())
        path = "/bin:/usr/bin"; // as the C library does without one
    std::vector<QByteArray> out;
    for (const QByteArray &dir : path.split(':'))
        out.push_back(dir.isEmpty() ? name : dir + '/' + name);
    return out;
}

[[noreturn]] void exec_in_child(ExecPlan *plan)
{
    // Handlers are the parent's code: none may run here. Every handled
    // signal, and SIGPIPE, gets its default action; ignored ones stay
    // ignored. Then the standard streams, the signal mask, and the program.
    struct sigaction sa;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP || ::sigaction(sig, nullptr, &sa) != 0)
            continue; // the C library's own: refused, and only ever sent to our threads
        if (sig != SIGPIPE && (sa.sa_handler == SIG_DFL || sa.sa_handler == SIG_IGN))
            continue;
        sa = {};
        sa.sa_handler = SIG_DFL;
        ::sigaction(sig, &sa, nullptr);
    }
    for (int fd = 0; fd < 3; ++fd) {
        if (::dup2(plan->null_fd, fd) < 0) {
            plan->failed = 1;
            ::_exit(127);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // As execvp: a missing or unreachable file sends it on to the next
    // place; any other refusal ends the search.
    for (char *path : plan->paths) {
        ::execve(path, plan->args, environ);
        if (errno != ENOENT && errno != ENOTDIR && errno != EACCES && errno != ESTALE
            && errno != ENODEV && errno != ETIMEDOUT)
            break;
    }
    plan->failed = 1;
    ::_exit(127);
}

// vfork rather than posix_spawn on Linux: posix_spawn maps a stack for every
// child and unmaps it afterwards, and each unmapping stops the program's
// threads on the other cores to flush their TLBs. With twenty probes a
// second that was a tenth of the program's own CPU.
std::optional<pid_t> start_with_vfork(char **args)
{
    ExecPlan plan;
    plan.args = args;
    const std::vector<QByteArray> paths = program_paths(QByteArray(args[0]));
    for (const QByteArray &p : paths)
        plan.paths.push_back(const_cast<char *>(p.constData()));
    plan.null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (plan.null_fd >= 0 && plan.null_fd < 3) {
        // Standard streams closed in this program: keep the device clear of
        // the child's 0 to 2.
        const int moved = ::fcntl(plan.null_fd, F_DUPFD_CLOEXEC, 3);
        ::close(plan.null_fd);
        plan.null_fd = moved;
    }
    if (plan.null_fd < 0)
        return std::nullopt;
    // Nothing is delivered to this thread while the child borrows it; the
    // child sets its own mask.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = ::vfork();
    if (pid == 0)
        exec_in_child(&plan);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(plan.null_fd);
    if (pid < 0)
        return std::nullopt;
    if (plan.failed) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return std::nullopt;
    }
    return pid;
}
#endif

} // namespace

// posix_spawn or vfork rather than QProcess: the child starts without a copy
// of the program's memory map (a long run's log makes it large), so a probe
// costs the program little and never holds up the UI thread's page faults,
// and no thread of Qt's has to collect it.
std::optional<int> run_quietly(const QStringList &argv, int timeout_ms, ChildWait how,
                               ChildStart start)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(argv.size()));
    for (const QString &a : argv)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> args;
    for (QByteArray &b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);

#ifdef __linux__
    const std::optional<pid_t> pid = start == ChildStart::best
                                         ? start_with_vfork(args.data())
                                         : start_with_posix_spawn(args.data());
#else
    (void)start;
    const std::optional<pid_t> pid = start_with_posix_spawn(args.data());
#endif
    if (!pid)
        return std::nullopt;

    SpawnedChild child(*pid);
    const std::optional<int> status = child.wait(timeout_ms, how);
    if (!status || !WIFEXITED(*status))
        return std::nullopt; // killed on leaving, or ended by a signal
    return WEXITSTATUS(*status);
}

namespace probe_process {

QString system_directory() { return {}; }

std::optional<ChildEnd> run_ping(const QStringList &argv, bool read_output, int timeout_ms)
{
    // No output to read (the verdict of every system but Windows): the
    // cheap start. Otherwise QProcess reads it.
    if (read_output)
        return run_with_qprocess(argv, true, timeout_ms);
    const std::optional<int> code = run_quietly(argv, timeout_ms);
    if (!code)
        return std::nullopt;
    return ChildEnd{*code, {}};
}

} // namespace probe_process

} // namespace orvalis
