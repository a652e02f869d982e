# SPDX-License-Identifier: GPL-3.0-or-later
"""Uses a program the way a screen reader does: through the desktop's
accessibility layer (AT-SPI over D-Bus, what Orca uses), on a private session
bus and accessibility bus of its own.

    with AtspiSession() as bus:                       # needs a display's env later
        with X11App(program, env=bus.app_env()) as x:  # the program, on Xvfb
            x.wait_for_window()
            app = bus.application("orvalis")
            start = find(app, name="Avvia Test", role="push button")
            press(start)

Everything runs in a temporary folder (HOME, XDG folders, the runtime dir),
so no real settings or sessions are touched, and every process started here
is ended by its own process group when the session ends. `missing()` tells
which of the needed programs and modules are absent, for a clean skip.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"


class AtspiError(AssertionError):
    pass


def missing():
    """What this machine lacks to run a session, as a list of names."""
    absent = []
    for program in ("dbus-daemon", "Xvfb"):
        if not shutil.which(program):
            absent.append(program)
    for program in (BUS_LAUNCHER, REGISTRY):
        if not os.access(program, os.X_OK):
            absent.append(program)
    # Found, not imported: libatspi may reach for a bus as it loads.
    import importlib.util
    if importlib.util.find_spec("pyatspi") is None:
        absent.append("pyatspi")
    return absent


def private_dirs(root):
    """A home, XDG folders and a runtime dir made under `root`, as the
    environment variables that name them."""
    home = os.path.join(root, "home")
    runtime = os.path.join(root, "run")
    for d in (home, runtime, os.path.join(home, ".config"), os.path.join(home, ".local")):
        os.makedirs(d, exist_ok=True)
    os.chmod(runtime, 0o700)
    return {
        "HOME": home,
        "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
    }


def _wait_for(check, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    raise AtspiError(f"{what} within {timeout} s")


class AtspiSession:
    def __init__(self):
        self.tmp = None
        self.env = None
        self.a11y_address = None
        self._procs = []

    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="orvalis-atspi-")
        self.env = private_dirs(self.tmp)
        try:
            self._start_buses()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _spawn(self, argv, env, **kw):
        p = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, start_new_session=True, **kw)
        self._procs.append(p)
        return p

    def _start_buses(self):
        base = {k: v for k, v in os.environ.items()
                if not k.startswith(("DBUS_", "AT_SPI", "QT_", "XDG_"))}
        base.update(self.env)
        # The session bus tells its address on a pipe.
        rfd, wfd = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--print-address={wfd}"], base, pass_fds=(wfd,),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wfd)
        with os.fdopen(rfd, "rb") as r:
            address = r.readline().decode().strip()
        if not address:
            raise AtspiError("the session bus did not start")
        base["DBUS_SESSION_BUS_ADDRESS"] = address
        # The accessibility bus, with its registry, found through the session bus.
        self._spawn([BUS_LAUNCHER, "--launch-immediately"], base,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def a11y_address():
            out = subprocess.run(
                ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply=literal",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                env=base, capture_output=True, text=True)
            return out.stdout.strip() if out.returncode == 0 else ""
        base["AT_SPI_BUS_ADDRESS"] = _wait_for(a11y_address, 15, "no accessibility bus")
        # The registry, which lists the applications, started here rather
        # than on demand: its bus would start it for a desktop session.
        self._spawn([REGISTRY], base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def registry_up():
            out = subprocess.run(
                ["dbus-send", "--bus=" + base["AT_SPI_BUS_ADDRESS"], "--dest=org.freedesktop.DBus",
                 "--print-reply=literal", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                env=base, capture_output=True, text=True)
            return "org.a11y.atspi.Registry" in out.stdout
        _wait_for(registry_up, 15, "no accessibility registry")
        self.a11y_address = base["AT_SPI_BUS_ADDRESS"]
        # Programs find the accessibility bus through the session bus, as in
        # a desktop session: Qt, given the address directly, connects but
        # never switches its bridge on. This process reads the tree through
        # them too; libatspi connects on first use, after this is set.
        self.env.update(DBUS_SESSION_BUS_ADDRESS=address)
        os.environ.update(self.env)

    def app_env(self):
        """Environment for the program: the buses, the private folders, and
        Qt's accessibility switched on without a running screen reader."""
        env = dict(self.env)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        return env

    def __exit__(self, *exc):
        for p in reversed(self._procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        self._procs = []
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    # ---- the accessible tree ----

    def application(self, name, timeout=40):
        import pyatspi

        def find_app():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == name:
                    return child
            return None
        return _wait_for(find_app, timeout, f"no application {name!r} on the accessibility bus")


def role_of(acc):
    return acc.getRoleName()


def _children(acc):
    """The children of `acc` that still exist: during a run the program
    replaces widgets, and an object can vanish between two questions."""
    from gi.repository import GLib
    try:
        count = acc.childCount
    except GLib.Error:
        return []
    out = []
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except GLib.Error:
            continue
        if child is not None:
            out.append(child)
    return out


def walk(acc, depth=0, limit=60):
    """Every object under `acc`, depth first, `acc` itself first."""
    yield acc
    if depth >= limit:
        return
    for child in _children(acc):
        yield from walk(child, depth + 1, limit)


def find_all(root, name=None, role=None, description=None, showing=None):
    """Objects by name (without surrounding space), role name ("push button",
    "text", "page tab", ...), description and whether they are on screen."""
    import pyatspi
    from gi.repository import GLib

    def matches(acc):
        if name is not None and (acc.name or "").strip() != name:
            return False
        if role is not None and role_of(acc) != role:
            return False
        if description is not None and acc.description != description:
            return False
        if showing is not None and acc.getState().contains(pyatspi.STATE_SHOWING) != showing:
            return False
        return True

    out = []
    for acc in walk(root):
        try:
            if matches(acc):
                out.append(acc)
        except GLib.Error:
            pass  # gone meanwhile
    return out


def find(root, timeout=30, **what):
    """The one object that matches; waits for it to appear."""
    def one():
        found = find_all(root, **what)
        return found[0] if found else None
    return _wait_for(one, timeout, f"nothing matches {what}")


def press(acc):
    """Runs the object's first action (a button's press, a tab's switch)."""
    action = acc.queryAction()
    if action.nActions < 1:
        raise AtspiError(f"{acc.name!r} has no action")
    action.doAction(0)


def set_text(acc, text):
    acc.queryEditableText().setTextContents(text)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def line_at(acc, offset):
    """(text, start, end) of the line holding `offset`, its line end included."""
    import pyatspi
    return acc.queryText().getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)


def wait_until(check, timeout, what):
    return _wait_for(check, timeout, what)
