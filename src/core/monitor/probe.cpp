// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/monitor/probe.h"

#include "core/common/system_name.h"
#include <QList>
#include <QProcess>

#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#else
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

extern char **environ;
#endif

namespace orvalis {

namespace {

constexpr int probe_timeout_ms = 3000;

#ifdef Q_OS_WIN
std::atomic<void (*)(unsigned long)> creation_observer{nullptr};
std::atomic<bool> flags_as_with_a_console{false};
QString system_dir_override; // set by tests while no probe runs
#endif

// The folder of the system's own programs; empty where there is none.
QString system_directory()
{
#ifdef Q_OS_WIN
    if (!system_dir_override.isEmpty())
        return system_dir_override;
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return QString::fromWCharArray(buf, int(n));
#else
    return {};
#endif
}

// A round-trip time as ping prints it: "=12ms", "<1ms", "= 3 ms".
bool has_time_in_ms(QByteArrayView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != '=' && line[i] != '<')
            continue;
        qsizetype j = i + 1;
        while (j < line.size() && line[j] == ' ')
            ++j;
        const qsizetype digits = j;
        while (j < line.size() && line[j] >= '0' && line[j] <= '9')
            ++j;
        if (j == digits)
            continue;
        while (j < line.size() && line[j] == ' ')
            ++j;
        if (line.sliced(j).startsWith("ms"))
            return true;
    }
    return false;
}

bool has_ttl(QByteArrayView line)
{
    const qsizetype at = line.indexOf(QByteArrayView("TTL="));
    return at >= 0 && at + 4 < line.size() && line[at + 4] >= '0' && line[at + 4] <= '9';
}

// The address ping sends to: the one in brackets on its first line when it
// had a name to look up ("Pinging host [::1] with 32 bytes of data:"),
// otherwise the address as typed.
QByteArray target_address(const QList<QByteArrayView> &lines, const QString &address)
{
    for (QByteArrayView line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype open = line.indexOf('[');
        const qsizetype close = open < 0 ? -1 : line.indexOf(']', open);
        if (close > open + 1)
            return line.sliced(open + 1, close - open - 1).toByteArray();
        break;
    }
    return address.toLatin1();
}

QList<QByteArrayView> split_lines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        from = end + 1;
    }
    return lines;
}

#ifndef Q_OS_WIN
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

#endif

} // namespace

#ifndef Q_OS_WIN
namespace {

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
#endif

#ifdef Q_OS_WIN
void set_probe_creation_observer(void (*observer)(unsigned long flags))
{
    creation_observer = observer;
}

void set_probe_flags_as_with_a_console(bool as_with_a_console)
{
    flags_as_with_a_console = as_with_a_console;
}

void set_probe_system_dir(const QString &dir) { system_dir_override = dir; }
#endif

bool ping_verdict_reads_output(const QString &os_name) { return is_windows(os_name); }

bool ping_verdict(const QString &os_name, int exit_code, QByteArrayView output,
                  const QString &address)
{
    if (exit_code != 0)
        return false;
    if (!ping_verdict_reads_output(os_name))
        return true;
    const QList<QByteArrayView> lines = split_lines(
        output.first(qMin(output.size(), ping_output_limit)));
    const QByteArray target = target_address(lines, address);
    // IPv6 replies carry no TTL; they name the target instead.
    const bool ipv6 = target.contains(':');
    const QByteArray named = " " + target + ":";
    for (QByteArrayView line : lines) {
        if (!has_time_in_ms(line))
            continue;
        if (ipv6 ? line.indexOf(named) >= 0 : has_ttl(line))
            return true;
    }
    return false;
}

bool address_reaches_ping(const QString &os_name, const QString &address)
{
    return !(is_windows(os_name)
             && (address.startsWith(QLatin1Char('-')) || address.startsWith(QLatin1Char('/'))));
}

QString ping_program(const QString &os_name, const QString &system_dir)
{
    if (!is_windows(os_name))
        return QStringLiteral("ping");
    if (system_dir.isEmpty())
        return {};
    const bool ends_in_separator = system_dir.endsWith(QLatin1Char('\\'))
                                   || system_dir.endsWith(QLatin1Char('/'));
    return system_dir + (ends_in_separator ? QString() : QStringLiteral("\\"))
           + QStringLiteral("ping.exe");
}

QStringList ping_argv(const QString &os_name, const QString &address, const QString &system_dir)
{
    const QString program = ping_program(os_name, system_dir);
    if (program.isEmpty() || !address_reaches_ping(os_name, address))
        return {};
    if (is_windows(os_name)) // -w: the reply wait in milliseconds
        return {program,
                QStringLiteral("-n"),
                QStringLiteral("1"),
                QStringLiteral("-w"),
                QStringLiteral("1000"),
                address};
    // -W is the reply wait: seconds on Linux, milliseconds on macOS and FreeBSD.
    const bool wait_in_ms = is_macos(os_name)
                            || os_name.compare(QLatin1String("freebsd"), Qt::CaseInsensitive) == 0;
    return {program,
            QStringLiteral("-c"),
            QStringLiteral("1"),
            QStringLiteral("-W"),
            wait_in_ms ? QStringLiteral("1000") : QStringLiteral("1"),
            QStringLiteral("--"),
            address};
}

bool ping_host(const QString &address)
{
    try {
        const QString os_name = system_name();
        const QStringList argv = ping_argv(os_name, address, system_directory());
        if (argv.isEmpty())
            return false;
        const bool read_output = ping_verdict_reads_output(os_name);
#ifndef Q_OS_WIN
        if (!read_output) {
            const std::optional<int> code = run_quietly(argv, probe_timeout_ms);
            return code && ping_verdict(os_name, *code, {}, address);
        }
#endif
        QProcess proc;
        proc.setStandardInputFile(QProcess::nullDevice());
        if (read_output) {
            // Read while the child runs (waitForFinished drains the pipe),
            // so it never blocks on a full one.
            proc.setProcessChannelMode(QProcess::MergedChannels);
        } else {
            // Output goes straight to the null device: no pipe that could fill.
            proc.setStandardOutputFile(QProcess::nullDevice());
            proc.setStandardErrorFile(QProcess::nullDevice());
        }
#ifdef Q_OS_WIN
        // No console window flashing up once a second per address: Qt
        // leaves the flag out when the program has a console window.
        proc.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
            if (flags_as_with_a_console)
                args->flags &= ~DWORD(CREATE_NO_WINDOW);
            args->flags |= CREATE_NO_WINDOW;
            if (auto *observer = creation_observer.load())
                observer(args->flags);
        });
#endif
        proc.start(argv.first(), argv.mid(1));
        if (!proc.waitForFinished(probe_timeout_ms)) {
            if (proc.state() != QProcess::NotRunning) {
                proc.kill();
                proc.waitForFinished(-1);
            }
            return false;
        }
        if (proc.exitStatus() != QProcess::NormalExit)
            return false;
        const QByteArray output = read_output ? proc.read(ping_output_limit) : QByteArray();
        return ping_verdict(os_name, proc.exitCode(), output, address);
    } catch (...) {
        return false;
    }
}

} // namespace orvalis
