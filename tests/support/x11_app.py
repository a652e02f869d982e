# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real orvalis executable on a private Xvfb display, the way a
user and a window manager would: find its window by title, click, type, and
ask it to close with a WM_DELETE_WINDOW message.

Used by tests/app/close_window.py; import it to script other scenarios:

    with X11App(program) as app:
        app.wait_for_window()
        app.click(400, 300)          # window-relative pixels
        app.wait_until(lambda: len(app.pings()) >= 2)
        elapsed, code = app.close_and_wait(limit=1.0)

Every probe the program makes goes to a fake `ping` placed first on PATH,
which never touches the network and records its arguments (app.pings()).
The program runs in a temporary working directory (app.cwd). With
`run_as`, a command prefix such as setpriv's, it runs as another user: the
temporary folder is then readable by everyone and the probe record writable.
`env` adds or replaces environment variables.
"""

import os
import shutil
import signal
import stat
import subprocess
import tempfile
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

TITLE = "Orvalis \u2014 Multi-IP"

FAKE_PING = """#!/bin/sh
# Stand-in for ping: records its arguments, never touches the network.
printf '%s\\n' "$*" >> "{log}"
sleep {delay}
exit {code}
"""


class X11AppError(AssertionError):
    pass


def _inet_socket_inodes():
    """Inodes of every TCP/UDP socket of this network namespace."""
    inodes = set()
    for table in ("tcp", "tcp6", "udp", "udp6"):
        try:
            with open(f"/proc/net/{table}") as f:
                next(f, None)
                for line in f:
                    fields = line.split()
                    if len(fields) > 9:
                        inodes.add(fields[9])
        except OSError:
            pass
    return inodes


class X11App:
    def __init__(self, program, ping_exit=0, ping_delay=0.05, screen="1280x1024x24",
                 run_as=(), env=None):
        # A path of this system made absolute; anything else (a Windows
        # path for Wine) as given.
        self.program = os.path.abspath(program) if os.path.exists(program) else program
        self.run_as = list(run_as)
        self.extra_env = dict(env or {})
        self.ping_exit = ping_exit
        self.ping_delay = ping_delay
        self.screen = screen
        self.xvfb = None
        self.proc = None
        self.display = None
        self.window = None
        self.cwd = None
        self._tmp = None
        self._stderr = None

    # ---- set-up and tear-down ----

    def __enter__(self):
        self._tmp = tempfile.mkdtemp(prefix="orvalis-x11-")
        self.cwd = os.path.join(self._tmp, "work")
        bin_dir = os.path.join(self._tmp, "bin")
        os.makedirs(self.cwd)
        os.makedirs(bin_dir)
        self.ping_log = os.path.join(self._tmp, "ping.log")
        open(self.ping_log, "w").close()
        ping = os.path.join(bin_dir, "ping")
        with open(ping, "w") as f:
            f.write(FAKE_PING.format(log=self.ping_log, delay=self.ping_delay, code=self.ping_exit))
        os.chmod(ping, os.stat(ping).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        if self.run_as:
            os.chmod(self._tmp, 0o755)
            os.chmod(self.ping_log, 0o666)

        self._start_xvfb()
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        env.update(DISPLAY=self.display_name, QT_QPA_PLATFORM="xcb",
                   PATH=bin_dir + os.pathsep + env.get("PATH", "/usr/bin:/bin"))
        env.update(self.extra_env)
        self._stderr = open(os.path.join(self._tmp, "stderr.txt"), "w+b")
        self.proc = subprocess.Popen(self.run_as + [self.program], cwd=self.cwd, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self._stderr,
                                     stderr=self._stderr)
        self.display = display.Display(self.display_name)
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.display:
            self.display.close()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.send_signal(signal.SIGTERM)
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        if self._stderr:
            self._stderr.close()
        shutil.rmtree(self._tmp, ignore_errors=True)
        return False

    def _start_xvfb(self):
        # Xvfb picks a free display itself and tells us its number.
        rfd, wfd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", self.screen, "-nolisten", "tcp"],
            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wfd)
        number = b""
        with os.fdopen(rfd, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    raise X11AppError("Xvfb did not start")
                number += chunk
        self.display_name = ":" + number.decode().strip()

    # ---- what the program did ----

    def stderr_text(self):
        self._stderr.flush()
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")

    def pings(self):
        with open(self.ping_log) as f:
            return [line.rstrip("\n") for line in f]

    def inet_sockets(self):
        """TCP/UDP sockets the program holds open right now."""
        ours = set()
        fd_dir = f"/proc/{self.proc.pid}/fd"
        try:
            for fd in os.listdir(fd_dir):
                try:
                    target = os.readlink(os.path.join(fd_dir, fd))
                except OSError:
                    continue
                if target.startswith("socket:["):
                    ours.add(target[len("socket:["):-1])
        except OSError:
            return set()
        return ours & _inet_socket_inodes()

    # ---- the window ----

    def _title(self, w):
        try:
            prop = w.get_full_property(self.display.intern_atom("_NET_WM_NAME"),
                                       self.display.intern_atom("UTF8_STRING"))
            if prop:
                return bytes(prop.value).decode("utf-8", "replace")
            name = w.get_wm_name()
            return name.decode("utf-8", "replace") if isinstance(name, bytes) else name
        except Exception:
            return None

    def _find(self, w, title):
        try:
            children = w.query_tree().children
        except Exception:
            return None
        for child in children:
            name = self._title(child)
            if name is not None and (title(name) if callable(title) else name == title):
                try:
                    if child.get_attributes().map_state == X.IsViewable:
                        return child
                except Exception:
                    pass
            found = self._find(child, title)
            if found is not None:
                return found
        return None

    def find_window(self, title=TITLE):
        """A window with that title (or whose title the callable `title`
        accepts) shown now, or None."""
        return self._find(self.display.screen().root, title)

    def wait_for_window(self, title=TITLE, timeout=15.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                raise X11AppError(f"the program ended before showing its window "
                                  f"(exit code {self.proc.returncode}):\n{self.stderr_text()}")
            self.window = self._find(self.display.screen().root, title)
            if self.window is not None:
                return self.window
            time.sleep(0.05)
        raise X11AppError(f"no window titled {title!r} within {timeout} s")

    def wait_until(self, check, timeout=60.0):
        """Waits until check() holds, however long that takes on a busy
        machine, up to `timeout` seconds; False if it never did (or the
        program ended first)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if check():
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.05)
        return bool(check())

    def wait(self, seconds):
        """Lets time pass: for watching what must hold for a while (a
        benchmark's spell), never for something that happens."""
        time.sleep(seconds)

    def geometry(self):
        """The window's (x, y, width, height) on the screen, frame left out."""
        root = self.display.screen().root
        pos = root.translate_coords(self.window, 0, 0)
        g = self.window.get_geometry()
        return pos.x, pos.y, g.width, g.height

    def screen_size(self):
        s = self.display.screen()
        return s.width_in_pixels, s.height_in_pixels

    def pixels(self, area):
        """The window's pixels in `area`, (x, y, width, height) from its top
        left corner, as raw bytes."""
        x, y, w, h = area
        return self.window.get_image(x, y, w, h, X.ZPixmap, 0xffffffff).data

    def click_and_wait_for_paint(self, x, y, area, timeout=60.0):
        """Clicks at (x, y) and waits until the window's pixels in `area`
        change: the click was handled and what it changed is painted."""
        before = self.pixels(area)
        self.click(x, y)
        if not self.wait_until(lambda: self.pixels(area) != before, timeout):
            raise X11AppError(f"nothing in {area} changed within {timeout} s of a click at "
                              f"{x},{y}")

    def icons(self):
        """The window's icons from _NET_WM_ICON: {(width, height): [ARGB, ...]}."""
        prop = self.window.get_full_property(self.display.intern_atom("_NET_WM_ICON"),
                                             X.AnyPropertyType)
        values = list(prop.value) if prop else []
        icons = {}
        i = 0
        while i + 2 <= len(values):
            w, h = values[i], values[i + 1]
            icons[(w, h)] = values[i + 2:i + 2 + w * h]
            i += 2 + w * h
        return icons

    # ---- input, as a user would give it ----

    def click(self, x, y, button=1):
        """Clicks at (x, y) pixels from the window's top left corner."""
        root = self.display.screen().root
        pos = root.translate_coords(self.window, 0, 0)  # the window's corner on the screen
        xtest.fake_input(self.display, X.MotionNotify, x=pos.x + x, y=pos.y + y)
        xtest.fake_input(self.display, X.ButtonPress, button)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def hover(self, x, y):
        """Moves the pointer to (x, y) pixels from the window's top left corner."""
        root = self.display.screen().root
        pos = root.translate_coords(self.window, 0, 0)
        xtest.fake_input(self.display, X.MotionNotify, x=pos.x + x, y=pos.y + y)
        self.display.sync()

    def key(self, name):
        """Presses and releases one key by its X name ("Return", "Tab", "a")."""
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise X11AppError(f"no key for {name!r}")
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    def type_text(self, text):
        """Types letters, digits and '.', one key each."""
        names = {".": "period", " ": "space", "-": "minus", "/": "slash", ":": "colon"}
        for ch in text:
            self.key(names.get(ch, ch))

    # ---- closing ----

    def close_and_wait(self, limit=1.0):
        """Asks the window to close as a window manager would and waits up to
        `limit` seconds for the process to end. Returns (seconds, exit code);
        exit code is None when the process still runs."""
        d = self.display
        message = protocol.event.ClientMessage(
            window=self.window, client_type=d.intern_atom("WM_PROTOCOLS"),
            data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        start = time.monotonic()
        self.window.send_event(message, event_mask=X.NoEventMask)
        d.flush()
        try:
            code = self.proc.wait(limit)
        except subprocess.TimeoutExpired:
            code = None
        return time.monotonic() - start, code
