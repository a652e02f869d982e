# SPDX-License-Identifier: GPL-3.0-or-later
"""The program as a package installs it, run by an unprivileged user.

    installed_program.py --deb-dir DIR

The package in DIR is unpacked into a scratch root with dpkg-deb -x (nothing
is installed on the system). Its executable is then started on a private
Xvfb display as the user nobody (setpriv; run by another user than root, as
that user, with the unpacked files made read-only), with HOME and the XDG
folders in a temporary folder that user cannot write in:

  installed  the window shows the program's icon (_NET_WM_ICON); saving the
             e-mail settings writes orvalis_config.json, mode 0600, into
             $XDG_CONFIG_HOME/orvalis (made, mode 0700); a second start
             loads them; the unpacked root is left exactly as it was.
  portable   a copy of the executable in a folder of nobody's own keeps its
             settings file beside it, and makes no configuration folder.

The SMTP server field keeps its default text: saving connects nowhere.
"""

import argparse
import glob
import grp
import json
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from x11_app import X11App, X11AppError  # noqa: E402

AS_ROOT = os.geteuid() == 0
# Who runs the program: nobody when the tests run as root.
RUN_AS = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if AS_ROOT else []
USER_IDS = ((pwd.getpwnam("nobody").pw_uid, grp.getgrnam("nogroup").gr_gid) if AS_ROOT
            else (os.getuid(), os.getgid()))
# Window-relative positions at the window's start size (980x900).
IMAP_TAB = (263, 67)
SEND_CHECKBOX = (48, 177)
SENDER_FIELD = (320, 281)
SAVE_BUTTON = (125, 555)
# Areas (x, y, width, height) watched for the outcome of a click: the tab
# bar's captions (painted once the window is), the page's heading (the
# e-mail page's once that tab is shown), the sender field (white once
# the box is ticked).
TAB_BAR = (0, 52, 540, 30)
PAGE_HEADING = (20, 100, 460, 45)
SENDER_INSIDE = (200, 275, 100, 12)
SENDER = "orvalis.prova"
# Palette colours the icon is drawn in, and where, on its 128-unit grid.
ICON_SPOTS = (((64, 32), 0x2c3e50, "background"), ((24, 78), 0x2ecc71, "green trace"),
              ((97, 33), 0xe74c3c, "red mark"))


class Failures(list):
    def expect(self, ok, message):
        if not ok:
            self.append(message)
        return ok


def snapshot(top):
    """Every path under `top` with its type, mode, size, time and inode."""
    seen = {}
    for base, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(base, name)
            st = os.lstat(path)
            seen[os.path.relpath(path, top)] = (st.st_mode, st.st_size, st.st_mtime_ns,
                                               st.st_ino)
    return seen


def check_icon(failures, icons):
    """The window icon is the program's: 48 and 256 px, in its colours."""
    if not failures.expect({(48, 48), (256, 256)} <= set(icons),
                           f"window icon sizes {sorted(icons)}, expected 48 and 256"):
        return
    for size in (48, 256):
        pixels = icons[(size, size)]
        failures.expect(pixels[0] >> 24 == 0, f"{size} px icon: the corner is not transparent")
        for (x, y), rgb, what in ICON_SPOTS:
            px = pixels[(y * size // 128) * size + x * size // 128]
            near = all(abs(((px >> s) & 255) - ((rgb >> s) & 255)) <= 12 for s in (0, 8, 16))
            failures.expect(px >> 24 == 255 and near,
                            f"{size} px icon: {what} is #{px & 0xffffff:06x}, "
                            f"expected about #{rgb:06x}")


def painted(app):
    """Waits until the window has painted itself: text in its tab bar."""
    if not app.wait_until(lambda: len(set(app.pixels(TAB_BAR))) > 8):
        raise X11AppError("the window was not painted")


def save_settings(app, settings_file, previous_inode, type_sender):
    """Opens the e-mail tab, optionally ticks the box and types the sender,
    and presses save; waits (bounded) until the file has been replaced.
    Each click is waited for by what it shows: the page laid out and
    painted before anything on it is clicked."""
    painted(app)
    app.click_and_wait_for_paint(*IMAP_TAB, PAGE_HEADING)
    if type_sender:
        app.click_and_wait_for_paint(*SEND_CHECKBOX, SENDER_INSIDE)
        app.click(*SENDER_FIELD)
        app.type_text(SENDER)
    app.click(*SAVE_BUTTON)

    def replaced():
        try:
            return os.stat(settings_file).st_ino != previous_inode
        except FileNotFoundError:
            return False
    return app.wait_until(replaced, 30.0)


def start(program, home, run_dir):
    env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"),
           "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
           "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
           "XDG_RUNTIME_DIR": run_dir, "LC_ALL": "C.UTF-8"}
    return X11App(program, run_as=RUN_AS, env=env, screen="1280x1024x24")


def close(failures, app):
    _, code = app.close_and_wait(2.0)
    failures.expect(code == 0, f"closing the window ended the program with {code}")


def read_json(failures, path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        failures.append(f"{path}: {e}")
        return {}


def installed(failures, tmp, root):
    program = os.path.join(root, "usr", "bin", "orvalis")
    home, run_dir = os.path.join(tmp, "home-installed"), os.path.join(tmp, "run-installed")
    config_dir = os.path.join(home, ".config", "orvalis")
    settings = os.path.join(config_dir, "orvalis_config.json")
    before = snapshot(root)

    with start(program, home, run_dir) as app:
        app.wait_for_window()
        app.wait_until(app.icons)
        check_icon(failures, app.icons())
        if failures.expect(save_settings(app, settings, None, type_sender=True),
                           f"saving wrote no {settings}:\n{app.stderr_text()}"):
            st = os.stat(settings)
            failures.expect(stat.S_IMODE(st.st_mode) == 0o600,
                            f"settings file mode {stat.S_IMODE(st.st_mode):o}, expected 600")
            failures.expect(st.st_uid == USER_IDS[0], "the settings file is not the user's")
            for d in (os.path.dirname(config_dir), config_dir):
                mode = stat.S_IMODE(os.stat(d).st_mode)
                failures.expect(mode == 0o700, f"{d} has mode {mode:o}, expected 700")
        close(failures, app)
    first = read_json(failures, settings)
    failures.expect(first.get("email_enabled") is True and first.get("smtp_user") == SENDER,
                    f"the saved settings are not what was entered: {first}")
    failures.expect(first.get("smtp_server") == "smtp.gmail.com",
                    f"the server field changed: {first.get('smtp_server')!r}")

    # A second start loads them: saved again untouched, they are the same.
    inode = os.stat(settings).st_ino if os.path.exists(settings) else None
    with start(program, home, run_dir) as app:
        app.wait_for_window()
        failures.expect(save_settings(app, settings, inode, type_sender=False),
                        f"the second save did not replace the file:\n{app.stderr_text()}")
        close(failures, app)
    second = read_json(failures, settings)
    strip = lambda d: {k: v for k, v in d.items() if k != "saved_at"}  # noqa: E731
    failures.expect(strip(second) == strip(first),
                    f"after a restart the settings were not loaded: {second} vs {first}")

    failures.expect(snapshot(root) == before, "the unpacked package changed")
    failures.expect(not os.path.exists(os.path.join(os.path.dirname(program),
                                                    "orvalis_config.json")),
                    "a settings file appeared beside the installed program")


def portable(failures, tmp, root):
    folder = os.path.join(tmp, "portable")
    program = os.path.join(folder, "orvalis")
    shutil.copy2(os.path.join(root, "usr", "bin", "orvalis"), program)
    os.chown(program, *USER_IDS)
    home, run_dir = os.path.join(tmp, "home-portable"), os.path.join(tmp, "run-portable")
    settings = os.path.join(folder, "orvalis_config.json")

    with start(program, home, run_dir) as app:
        app.wait_for_window()
        if failures.expect(save_settings(app, settings, None, type_sender=True),
                           f"the portable copy wrote no {settings}:\n{app.stderr_text()}"):
            mode = stat.S_IMODE(os.stat(settings).st_mode)
            failures.expect(mode == 0o600, f"portable settings file mode {mode:o}")
        close(failures, app)
    failures.expect(not os.path.exists(os.path.join(home, ".config", "orvalis")),
                    "the portable copy made a configuration folder")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--deb-dir", required=True)
    args = ap.parse_args()
    debs = glob.glob(os.path.join(args.deb_dir, "orvalis_*.deb"))
    if len(debs) != 1:
        print(f"FAIL: expected one orvalis_*.deb in {args.deb_dir}, found {debs}", file=sys.stderr)
        return 1
    for tool in ("setpriv", "dpkg-deb", "Xvfb"):
        if shutil.which(tool) is None:
            print(f"FAIL: {tool} is missing (scripts/install-deps)", file=sys.stderr)
            return 1

    failures = Failures()
    with tempfile.TemporaryDirectory(prefix="orvalis-installed-") as tmp:
        root = os.path.join(tmp, "root")
        subprocess.run(["dpkg-deb", "-x", debs[0], root], check=True, timeout=60)
        for name in ("home-installed", "run-installed", "home-portable", "run-portable",
                     "portable"):
            path = os.path.join(tmp, name)
            os.mkdir(path, 0o700)
            os.chown(path, *USER_IDS)
        # Readable by the user, writable by root only (or by nobody at all).
        read_only = [tmp, root] + [os.path.join(b, d) for b, ds, _ in os.walk(root) for d in ds]
        for path in read_only:
            os.chmod(path, 0o755 if AS_ROOT else 0o555)
        try:
            for scenario in (installed, portable):
                try:
                    scenario(failures, tmp, root)
                except X11AppError as e:
                    failures.append(f"{scenario.__name__}: {e}")
        finally:
            for path in read_only:
                os.chmod(path, 0o755)  # so that the folder can be removed

    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    if not failures:
        print("installed and portable copies: icon, settings place, mode, reload all hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
