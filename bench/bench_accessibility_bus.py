#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader costs the real program, measured on real buses.

    bench_accessibility_bus.py --program build/src/orvalis [--perf-record FILE]

The real orvalis runs on a private Xvfb display (xcb) and watches the 20
loopback addresses 127.0.0.1 ... 127.0.0.20 with the system's ping, twice:

  listener on   private session and accessibility buses with the AT-SPI
                registry, Qt's accessibility switched on, and a second
                process registered for text-changed, property-change and
                state-changed events, as a screen reader is; it counts them;
  listener off  no accessibility bus at all (the program's session bus
                address leads nowhere), Qt's accessibility left alone; the
                form filled with the keyboard, from a click into the count
                where the first run found it.

Each run is measured over the same window (ORVALIS_BENCH_SECONDS, default
60 s) after a warm-up: the program's own CPU (utime + stime of its
/proc/<pid>/stat, every thread, children excluded) and its ping children's
(cutime + cstime). Then the burst floor: 20 `ping -c 1 -W 1 -- 127.0.0.x`
with the environment the program's children got, started together once a
second for as long, their CPU taken one by one from wait4. Goals: the
program's own share of its CPU with the listener at most 10 %, and its CPU
with the listener at most 1.1 times the floor.

Only loopback is ever pinged: until the program has been seen sending all
of its probes to the 20 loopback addresses and nowhere else, `ping` on its
PATH is a stand-in that only notes its arguments (the form's defaults are
public addresses); only then is it switched to the system's ping.

Prints "SKIP: ..." and exits 0 when Xvfb, dbus, at-spi2-core, pyatspi or
ping is missing. Every process started here is ended by its own pid or
process group; --perf-record FILE records the listener run's window with
`perf record --no-inherit -g -p <pid>` (which costs the program a little;
ORVALIS_BENCH_PERF gives other options than -g).
"""

import argparse
import contextlib
import importlib.util
import ipaddress
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))

import atspi_driver as at  # noqa: E402

NAME = "bench_accessibility_bus"
ADDRESSES = [f"127.0.0.{i}" for i in range(1, 21)]
WARM_UP = 5.0  # seconds of the real run before the window opens
EVENTS = ("object:text-changed", "object:property-change", "object:state-changed")
REPORT = "bench-report.txt"  # typed by keys in the run without the bus
# perf's call stacks: frame pointers by default; ORVALIS_BENCH_PERF set to
# "--call-graph dwarf -F 1000" unwinds through Debian's Qt, built without
# them. Either way the ping children are left out: their CPU is not ours.
PERF_OPTIONS = ["--no-inherit"] + os.environ.get("ORVALIS_BENCH_PERF", "-g").split()

# Accessible names of the form, as the program gives them.
COUNT = "Quanti IP vuoi monitorare contemporaneamente?"
REFRESH = "Aggiorna campi"
REPORT_NAME = "Nome file log:"
DURATION = "Durata test (minuti):"
START = "Avvia Test"
STOP = "Termina Test"

# The stand-in ping of the check before the real one: notes its arguments,
# answers at once, touches no network.
GUARD_PING = """#!/bin/sh
printf '%s\\n' "$*" >> "{log}"
exit 0
"""


def print_now(text=""):
    print(text, flush=True)


# ---- goal lines, as bench/bench_util.h writes them ----

def number(value, decimals=None):
    return f"{value:g}" if decimals is None else f"{value:.{decimals}f}"


def with_unit(text, unit):
    if not unit:
        return text
    return text + unit if unit == "%" else f"{text} {unit}"


def goal_line(figure, value, goal, verdict):
    print_now(f"GOAL {NAME} | {figure} | {value} | {goal} | {verdict}")


def goal_at_most(figure, value, limit, unit="", decimals=2):
    shown = round(value * 10 ** decimals) / 10 ** decimals
    met = shown <= limit
    goal_line(figure, with_unit(number(value, decimals), unit),
              "<= " + with_unit(number(limit), unit), "goal met" if met else "goal NOT met")
    return met


def no_goal(figure, value, unit="", decimals=2):
    goal_line(figure, with_unit(number(value, decimals), unit), "-", "no goal")


# ---- CPU of a process, from /proc ----

TICK = os.sysconf("SC_CLK_TCK")


class Cpu:
    """utime + stime of a process and cutime + cstime of its waited-for
    children, in seconds."""

    def __init__(self, own=0.0, children=0.0):
        self.own = own
        self.children = children

    @classmethod
    def of(cls, pid):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rpartition(")")[2].split()
        # After the command's ")": state is field 3, utime field 14.
        utime, stime, cutime, cstime = (int(v) for v in fields[11:15])
        return cls((utime + stime) / TICK, (cutime + cstime) / TICK)

    def __sub__(self, other):
        return Cpu(self.own - other.own, self.children - other.children)

    @property
    def total(self):
        return self.own + self.children


def thread_cpu(pid):
    """CPU seconds of the threads of `pid` (their run time from schedstat,
    in nanoseconds: ticks would round 20 workers' few milliseconds each to
    nothing), summed by thread name; the main thread (the GUI's) apart from
    the others of its name."""
    out = {}
    task_dir = f"/proc/{pid}/task"
    for tid in os.listdir(task_dir):
        try:
            with open(f"{task_dir}/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"{task_dir}/{tid}/schedstat") as f:
                seconds = int(f.read().split()[0]) / 1e9
        except OSError:
            continue  # ended meanwhile
        if tid == str(pid):
            name += " (main)"
        out[name] = out.get(name, 0.0) + seconds
    return out


# ---- the listener: the screen reader's stand-in ----

def listener_main():
    """Registers for the events a screen reader follows and counts them by
    type. SIGUSR1 prints the counts so far as one JSON line; SIGTERM ends."""
    import pyatspi
    from gi.repository import GLib

    counts = {}

    def on_event(event):
        counts[event.type] = counts.get(event.type, 0) + 1

    def report():
        print(json.dumps(counts), flush=True)
        return GLib.SOURCE_CONTINUE

    def stop():
        pyatspi.Registry.stop()
        return GLib.SOURCE_REMOVE

    pyatspi.Registry.registerEventListener(on_event, *EVENTS)
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGUSR1, report)
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, stop)
    print("ready", flush=True)
    pyatspi.Registry.start()
    return 0


class Listener:
    """The listener process, started on the buses of os.environ."""

    def __enter__(self):
        self.proc = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--listener"], stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, text=True, start_new_session=True)
        line = self.proc.stdout.readline().strip()
        if line != "ready":
            raise at.AtspiError(f"the listener did not register (said {line!r})")
        return self

    def counts(self):
        self.proc.send_signal(signal.SIGUSR1)
        return json.loads(self.proc.stdout.readline())

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        return False


# ---- the probes: a stand-in until seen safe, then the system's ping ----

class ProbeGuard:
    """A folder for the front of the program's PATH whose `ping` is first a
    stand-in that notes every address asked for, then, once open(), a link
    to the system's ping: exec goes straight to it, nothing runs between."""

    def __init__(self, real_ping):
        self.real_ping = real_ping

    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="orvalis-bench-ping-")
        self.bin = os.path.join(self.tmp, "bin")
        os.makedirs(self.bin)
        self.log = os.path.join(self.tmp, "asked.txt")
        open(self.log, "w").close()
        stand_in = os.path.join(self.tmp, "stand-in-ping")
        with open(stand_in, "w") as f:
            f.write(GUARD_PING.format(log=self.log))
        os.chmod(stand_in, 0o755)
        os.symlink(stand_in, os.path.join(self.bin, "ping"))
        return self

    def path(self):
        return self.bin + os.pathsep + "/usr/bin:/bin"

    def asked(self):
        """Every address the stand-in was asked for (the last argument)."""
        with open(self.log) as f:
            return [line.split()[-1] for line in f if line.strip()]

    def open_when_safe(self, timeout=30):
        """Waits until the stand-in has been asked for each of the 20
        addresses, then links the system's ping in. Raises if anything but
        those was asked for: the real ping is then never linked in."""
        end = time.monotonic() + timeout
        while True:
            asked = set(self.asked())
            strangers = asked - set(ADDRESSES)
            if strangers:
                raise at.AtspiError(f"the program probes {sorted(strangers)}, not only loopback")
            if asked == set(ADDRESSES):
                break
            if time.monotonic() > end:
                raise at.AtspiError(f"only {len(asked)} of the 20 addresses probed in {timeout} s")
            time.sleep(0.05)
        # The form holds at most 20 addresses and is locked while the run
        # lasts: every probe from now on goes to one of these.
        assert all(ipaddress.ip_address(a).is_loopback for a in asked)
        link = os.path.join(self.bin, "ping.new")
        os.symlink(self.real_ping, link)
        os.replace(link, os.path.join(self.bin, "ping"))

    def __exit__(self, *exc):
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False


# ---- one run of the program ----

def run_minutes(seconds):
    """The run's duration in the form: long enough for the check, the
    warm-up and the window; the run is stopped right after the window."""
    return f"{(seconds + WARM_UP + 120) / 60:.2f}"


def fill_form_over_atspi(bus, seconds):
    """The form filled and the run started the way a screen reader user
    does it; every field read back. Gives the application and the middle
    of the count in window pixels, for the run without the bus (the run
    shows another tab)."""
    import pyatspi
    app = bus.application("orvalis")
    count = at.find(app, name=COUNT, role="spin button")
    box = count.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    if box.width <= 0 or box.height <= 0:
        raise at.AtspiError("the count has no place on the screen")
    count.queryValue().currentValue = len(ADDRESSES)
    at.press(at.find(app, name=REFRESH, role="push button"))
    wanted = {f"IP #{i + 1}:": a for i, a in enumerate(ADDRESSES)}
    wanted[REPORT_NAME] = REPORT
    wanted[DURATION] = run_minutes(seconds)

    def fields():
        found = {(acc.name or "").strip(): acc for acc in at.find_all(app, role="text")}
        return found if all(n in found for n in wanted) else None
    found = at.wait_until(fields, 30, "no 20 address fields")
    for name, text in wanted.items():
        at.set_text(found[name], text)
    for name, text in wanted.items():
        if at.text_of(found[name]) != text:
            raise at.AtspiError(f"{name} reads {at.text_of(found[name])!r}, not {text!r}")
    at.press(at.find(app, name=START, role="push button"))
    return app, (box.x + box.width // 2, box.y + box.height // 2)


def key_chord(x, *names):
    """Presses the keys in order and lets them go in reverse (ctrl+a)."""
    from Xlib import X, XK
    from Xlib.ext import xtest
    codes = [x.display.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
    for code in codes:
        xtest.fake_input(x.display, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(x.display, X.KeyRelease, code)
    x.display.sync()


def fill_form_by_keys(x, count_at, seconds):
    """The form filled with the keyboard alone, as a sighted user might:
    a click into the count (at `count_at`, window pixels), Return to lay
    out its fields, then Tab from field to field. The probe check catches
    any field left as it was."""
    x.wait(1.5)  # a window just mapped may not take input yet
    x.click(*count_at)
    key_chord(x, "Control_L", "a")
    x.type_text(str(len(ADDRESSES)))
    x.key("Return")
    x.wait(0.5)
    x.key("Tab")  # the refresh button
    for text in ADDRESSES + [REPORT, run_minutes(seconds)]:
        x.key("Tab")
        key_chord(x, "Control_L", "a")
        x.type_text(text)
    x.wait(0.3)
    x.key("F5")


def measure(pid, seconds, listener=None, perf_file=None):
    """The program's CPU, per thread name, and the listener's counts over
    one window of `seconds`."""
    perf = None
    if perf_file:
        perf = subprocess.Popen(["perf", "record", "-q", "-p", str(pid), "-o", perf_file]
                                + PERF_OPTIONS, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, start_new_session=True)
        time.sleep(1.0)  # perf attached before the window opens
    events0 = listener.counts() if listener else {}
    with open(f"/proc/{pid}/environ", "rb") as f:  # what its ping children get
        environment = dict(kv.split(b"=", 1) for kv in f.read().split(b"\0") if b"=" in kv)
    threads0 = thread_cpu(pid)
    cpu0 = Cpu.of(pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    cpu = Cpu.of(pid) - cpu0
    wall = time.monotonic() - t0
    threads1 = thread_cpu(pid)
    events1 = listener.counts() if listener else {}
    if perf:
        perf.send_signal(signal.SIGINT)
        try:
            perf.wait(60)
        except subprocess.TimeoutExpired:
            perf.kill()
            perf.wait()
    return {
        "environment": environment,
        "cpu": cpu, "wall": wall,
        "threads": {n: threads1[n] - threads0.get(n, 0.0) for n in threads1},
        "events": {k: v - events0.get(k, 0) for k, v in events1.items()},
    }


def wait_for_report(x, timeout=60):
    path = os.path.join(x.cwd, REPORT)
    at.wait_until(lambda: os.path.exists(path), timeout, "the run did not end")


@contextlib.contextmanager
def environ_kept():
    """os.environ as it was, after a run that changed it."""
    saved = dict(os.environ)
    try:
        yield
    finally:
        os.environ.clear()
        os.environ.update(saved)


def run_with_listener(program, real_ping, seconds, perf_file):
    from x11_app import X11App
    with environ_kept(), at.AtspiSession() as bus, Listener() as listener, \
            ProbeGuard(real_ping) as guard, \
            X11App(program, env=dict(bus.app_env(), PATH=guard.path())) as x:
        x.wait_for_window()
        app, count_at = fill_form_over_atspi(bus, seconds)
        guard.open_when_safe()
        time.sleep(WARM_UP)
        m = measure(x.proc.pid, seconds, listener, perf_file)
        at.press(at.find(app, name=STOP, role="push button"))
        wait_for_report(x)
        x.close_and_wait(10)
        m["count_at"] = count_at
        return m


def run_without_bus(program, real_ping, seconds, count_at):
    from x11_app import X11App
    with environ_kept(), tempfile.TemporaryDirectory(prefix="orvalis-bench-nobus-") as tmp:
        env = at.private_dirs(tmp)
        # Nothing answers there: no session bus, so no accessibility bus;
        # and no autolaunch of one either, as an unset address would ask.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(tmp, "no-session-bus")
        for k in [k for k in os.environ if k.startswith("AT_SPI")]:
            del os.environ[k]  # X11App passes os.environ on
        with ProbeGuard(real_ping) as guard, \
                X11App(program, env=dict(env, PATH=guard.path())) as x:
            x.wait_for_window()
            fill_form_by_keys(x, count_at, seconds)
            guard.open_when_safe()
            time.sleep(WARM_UP)
            m = measure(x.proc.pid, seconds)
            x.key("F7")
            wait_for_report(x)
            x.close_and_wait(10)
            return m


# ---- the burst floor ----

def burst_floor(real_ping, seconds, environment):
    """CPU of 20 pings started together once a second, for `seconds`
    bursts: the least the probes can cost. Each child's own CPU comes from
    wait4, so nothing else this process waits for counts. The children get
    the program's arguments and `environment`, the one the program's own
    children got: ping sets up the locale it names (C.UTF-8 costs it more
    than C), so a bare environment would make the floor cheaper than the
    same work."""
    devnull = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    env = dict(environment, PATH=b"/usr/bin:/bin")
    cpu = 0.0
    failed = 0
    start = time.monotonic()
    for burst in range(seconds):
        delay = start + burst - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        pids = [os.posix_spawn(real_ping, ["ping", "-c", "1", "-W", "1", "--", a], env,
                               file_actions=devnull) for a in ADDRESSES]
        for pid in pids:
            _, status, usage = os.wait4(pid, 0)
            cpu += usage.ru_utime + usage.ru_stime
            failed += os.waitstatus_to_exitcode(status) != 0
    return cpu, failed


# ---- the figures ----

def show_run(title, m):
    cpu, wall = m["cpu"], m["wall"]
    print_now(f"{title}: {wall:.1f} s window; own CPU {cpu.own:.2f} s, ping children "
              f"{cpu.children:.2f} s; own share {100 * cpu.own / cpu.total:.1f}%")
    busy = sorted(m["threads"].items(), key=lambda kv: -kv[1])
    print_now("  own CPU by thread: " + ", ".join(f"{n} {s:.3f} s" for n, s in busy if s > 0))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program")
    ap.add_argument("--listener", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--perf-record", metavar="FILE",
                    help="record the listener run's window with perf into FILE")
    args = ap.parse_args()
    if args.listener:
        return listener_main()
    if not args.program:
        ap.error("--program is required")

    absent = at.missing()
    if importlib.util.find_spec("Xlib") is None:
        absent.append("python3-xlib")
    real_ping = shutil.which("ping", path="/usr/bin:/bin")
    if not real_ping:
        absent.append("ping")
    if absent:
        print_now("SKIP: not installed: " + ", ".join(absent))
        return 0
    seconds = int(os.environ.get("ORVALIS_BENCH_SECONDS", "60"))
    print_now(f"20 loopback addresses, the system's ping ({real_ping}); windows of {seconds} s "
              f"after {WARM_UP:.0f} s of warm-up")

    on = run_with_listener(args.program, real_ping, seconds, args.perf_record)
    show_run("listener on", on)
    off = run_without_bus(args.program, real_ping, seconds, on["count_at"])
    show_run("listener off (no accessibility bus)", off)
    floor, floor_failed = burst_floor(real_ping, seconds, on["environment"])
    print_now(f"burst floor: {20 * seconds} pings in {seconds} bursts ({floor_failed} failed); "
              f"CPU {floor:.2f} s")

    events = on["events"]
    per_second = 1.0 / on["wall"]
    print_now("events the listener got: " + (", ".join(
        f"{k} {v} ({v * per_second:.1f}/s)" for k, v in sorted(events.items()) if v) or "none"))
    by_kind = {kind: sum(v for k, v in events.items() if k.startswith(kind)) for kind in EVENTS}

    own_share = 100.0 * on["cpu"].own / on["cpu"].total
    on_rate = on["cpu"].total / on["wall"]
    floor_rate = floor / seconds
    own_on_off = (on["cpu"].own / on["wall"]) / (off["cpu"].own / off["wall"])
    total_on_off = on_rate / (off["cpu"].total / off["wall"])
    print_now(f"own CPU on / off: {own_on_off:.2f}; total on / off: {total_on_off:.2f}; "
              f"total on / burst floor: {on_rate / floor_rate:.2f}")
    goal_at_most("own share of CPU with the listener", own_share, 10, "%", 1)
    goal_at_most("CPU with the listener / burst floor", on_rate / floor_rate, 1.1)
    no_goal("own CPU, listener on / off", own_on_off)
    no_goal("own CPU with the listener", 100.0 * on["cpu"].own / on["wall"], "% of a core", 1)
    no_goal("own CPU without the bus", 100.0 * off["cpu"].own / off["wall"], "% of a core", 1)
    for kind in EVENTS:
        no_goal(f"{kind.partition(':')[2]} events per second", by_kind[kind] * per_second, "", 1)
    # The shares above are fractions of the pings' own CPU, which differs
    # from machine to machine; these two let runs on different machines be
    # compared (20 probes a second, as bench_cadence checks).
    no_goal("own CPU per probe with the listener", 1000.0 * on["cpu"].own / (20 * on["wall"]),
            "ms")
    no_goal("CPU of one ping in the floor", 1000.0 * floor / (20 * seconds), "ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
