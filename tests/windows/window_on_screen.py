# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real program under Wine, on Windows' own platform, on a
screen of a given size and DPI, and checks its window as a user sees it:
titled "Orvalis — Multi-IP", inside the screen, 980 logical pixels wide (so
1.5 times that at 144 DPI: the program scales itself) and as high as the
screen leaves room for, up to 900. The window is then closed as a window
manager would, and the program must end.

    window_on_screen.py --program orvalis.exe --work DIR --screen 1366x768 --dpi 96
    window_on_screen.py --program "C:\\Program Files\\Orvalis\\orvalis.exe" --prefix PREFIX

With --prefix the program runs in that prefix (made by wine-desktop);
otherwise one is made under DIR for the run.
"""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wine_app import (X11AppError, check_inside_screen, end_prefix, make_prefix,  # noqa: E402
                      wait_painted, wine_app)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--work")
    ap.add_argument("--prefix")
    ap.add_argument("--screen", default="1366x768")
    ap.add_argument("--dpi", type=int, default=96)
    args = ap.parse_args()
    scale = args.dpi / 96

    if args.prefix:
        env = {"WINEPREFIX": args.prefix, "WINEARCH": "win64", "WINEDEBUG": "-all",
               "WINEDLLOVERRIDES": "mscoree,mshtml=",
               "FONTCONFIG_FILE": os.path.join(args.prefix, "no-host-fonts.conf")}
    else:
        shutil.rmtree(args.work, ignore_errors=True)
        os.makedirs(args.work)
        env = make_prefix(os.path.join(args.work, "prefix"), args.dpi)

    failures = []
    try:
        with wine_app(args.program, env, screen=args.screen + "x24") as app:
            app.wait_for_window(timeout=120)
            wait_painted(app, scale)
            x, y, w, h = check_inside_screen(app, failures)
            _, sh = app.screen_size()
            if abs(w - round(980 * scale)) > 1:
                failures.append(f"the window is {w} pixels wide, not {round(980 * scale)}")
            room = sh - y
            if h < min(round(900 * scale), room) - 2:
                failures.append(f"the window is {h} pixels high where {room} are free")
            elapsed, code = app.close_and_wait(limit=15)
            if code is None:
                failures.append("the program did not end when its window was closed")
            else:
                print(f"closed, the program ended in {elapsed:.1f} s")
    except X11AppError as e:
        failures.append(str(e))
    finally:
        if not args.prefix:
            end_prefix(env)
            shutil.rmtree(os.path.join(args.work, "prefix"), ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
