# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a Windows program under Wine on a private X display, in a Wine
prefix of its own made to look like a Windows desktop
(scripts/windows/wine-desktop), and sees its window as a user would.

    env = make_prefix("/tmp/work/prefix", dpi=144)
    with wine_app("orvalis.exe", env, screen="1920x1080x24") as app:
        app.wait_for_window(timeout=60)
        x, y, w, h = app.geometry()
    end_prefix(env)
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from x11_app import TITLE, X11App, X11AppError  # noqa: E402,F401


def make_prefix(prefix, dpi=96):
    """A new prefix at `prefix` with a Windows desktop's fonts at `dpi`;
    the environment its programs must be started with."""
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "windows", "wine-desktop"), prefix,
                    str(dpi)], check=True)
    return {"WINEPREFIX": prefix, "WINEARCH": "win64", "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "FONTCONFIG_FILE": os.path.join(prefix, "no-host-fonts.conf")}


def end_prefix(env):
    """Ends every program still running in the prefix."""
    subprocess.run(["wineserver", "-k"], env={**os.environ, **env},
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def wine_app(program, env, screen="1280x1024x24"):
    """`program` (a path of this system, or a Windows one) under Wine."""
    return X11App(program, run_as=["wine"], screen=screen, env=env)


def windows_path(path):
    """A path of this system as Windows programs under Wine see it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_painted(app, scale=1.0, timeout=60.0):
    """Waits until the program's window has painted itself: text in its tab
    bar (46 logical pixels from the top, 29 high)."""
    area = (0, round(52 * scale), round(540 * scale), round(18 * scale))
    if not app.wait_until(lambda: len(set(app.pixels(area))) > 8, timeout):
        raise X11AppError("the window was not painted")


def key_and_wait_for_paint(app, key, area, timeout=60.0):
    """Presses `key` and waits until the window's pixels in `area`, (x, y,
    width, height) from its top left corner, change."""
    before = app.pixels(area)
    app.key(key)
    if not app.wait_until(lambda: app.pixels(area) != before, timeout):
        raise X11AppError(f"nothing in {area} changed within {timeout} s of {key}")


def check_inside_screen(app, failures, what="the window"):
    """The window with its title bar within the screen."""
    x, y, w, h = app.geometry()
    sw, sh = app.screen_size()
    print(f"{what}: {w}x{h} at {x},{y} on a {sw}x{sh} screen")
    if x < 0 or y < 0 or x + w > sw or y + h > sh:
        failures.append(f"{what} reaches beyond the {sw}x{sh} screen: {w}x{h} at {x},{y}")
    return x, y, w, h
