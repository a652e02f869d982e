# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the program as a user does, page by page, under Wine on a
private X display: the installer started without /S, Return on each page
(the licence's "Accetto", the folder's "Installa", the last page's
"Chiudi").
Then, for a while, no window of the program may appear: started from the
installer it would run with the installer's administrator rights and keep
its settings in Program Files, where the user's later runs cannot write
them.

    installer_pages.py --setup SETUP.exe --prefix PREFIX   (made by wine-desktop)
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wine_app import TITLE, X11AppError, wine_app  # noqa: E402

SETUP_TITLE = "Installazione di Orvalis Multi-IP"


def is_setup(title):
    return title.strip() == SETUP_TITLE


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--setup", required=True)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--watch", type=float, default=10.0,
                    help="seconds to watch for the program's window after the last page")
    args = ap.parse_args()
    env = {"WINEPREFIX": args.prefix, "WINEARCH": "win64", "WINEDEBUG": "-all",
           "WINEDLLOVERRIDES": "mscoree,mshtml=",
           "FONTCONFIG_FILE": os.path.join(args.prefix, "no-host-fonts.conf")}
    program = os.path.join(args.prefix, "drive_c", "Program Files", "Orvalis", "orvalis.exe")
    failures = []
    try:
        with wine_app(args.setup, env) as app:
            app.wait_for_window(is_setup, timeout=60)
            print(f"installer window {SETUP_TITLE!r}")
            _, _, w, h = app.geometry()
            whole = (0, 0, w, h)
            if not app.wait_until(lambda: len(set(app.pixels(whole))) > 8, 60):
                raise X11AppError("the installer's window was not painted")
            for page in ("Accetto", "Installa"):
                before = app.pixels(whole)
                app.hover(40, 40)  # the keys go to the window under the pointer
                app.key("Return")
                if not app.wait_until(lambda: app.pixels(whole) != before, 60):
                    raise X11AppError(f"Return on the page of {page!r} showed no other page")
                print(f"Return on the page whose button reads {page!r}")
            end = time.monotonic() + 60
            while time.monotonic() < end and not os.path.exists(program):
                time.sleep(0.5)
            if not os.path.exists(program):
                failures.append("the program was not installed within 60 s")
            # Return until the installer ends: ignored while it installs,
            # the last page's "Chiudi" once that shows.
            end = time.monotonic() + 60
            while time.monotonic() < end and app.proc.poll() is None:
                app.wait_until(lambda: app.proc.poll() is not None, 2)
                if app.proc.poll() is not None:
                    break
                try:
                    app.hover(40, 40)
                    app.key("Return")
                except Exception:  # its window went with its end
                    app.proc.wait(10)
            if app.proc.poll() is None:
                failures.append("the installer did not end on its last page")
            else:
                print("Return on the last page ('Chiudi')")
            end = time.monotonic() + args.watch
            while time.monotonic() < end:
                if app.find_window(TITLE) is not None:
                    failures.append("the installer started the program")
                    break
                time.sleep(0.25)
            else:
                print(f"no window of the program within {args.watch:.0f} s of the last page")
    except X11AppError as e:
        failures.append(str(e))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
