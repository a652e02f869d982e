# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real orvalis on a private X display, closes its window as a
window manager would and checks that the process ends at once, cleanly.

    close_window.py --program PATH [--action ACTION ...] [--min-pings N]

Before any action the program must not touch the network: no probe and no
open TCP/UDP socket while it starts. Actions run in order, window-relative:
  click:X,Y   key:NAME   type:TEXT
  pings:N     waits until the program has made N probes in all
--min-pings N checks, before closing, that at least N probes were made
(for a close during a run).
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from x11_app import X11App, X11AppError  # noqa: E402

CRASH_SIGNS = ("QThread: Destroyed", "Segmentation fault", "terminate called", "Aborted",
               "QObject::~QObject: Timers cannot be stopped")


def run_action(app, action):
    kind, _, arg = action.partition(":")
    if kind == "click":
        x, y = (int(v) for v in arg.split(","))
        app.click(x, y)
    elif kind == "key":
        app.key(arg)
    elif kind == "type":
        app.type_text(arg)
    elif kind == "pings":
        app.wait_until(lambda: len(app.pings()) >= int(arg))
    else:
        raise X11AppError(f"unknown action {action!r}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--action", action="append", default=[])
    ap.add_argument("--settle", type=float, default=1.5,
                    help="seconds to watch the started program before any action")
    ap.add_argument("--limit", type=float, default=1.0, help="seconds the close may take")
    ap.add_argument("--min-pings", type=int, default=0)
    args = ap.parse_args()

    failures = []
    with X11App(args.program) as app:
        app.wait_for_window()
        end = time.monotonic() + args.settle
        while time.monotonic() < end:
            if app.inet_sockets():
                failures.append("the program opened a network socket at start")
                break
            time.sleep(0.05)
        if app.pings():
            failures.append(f"the program probed at start: {app.pings()}")
        for action in args.action:
            run_action(app, action)
        if len(app.pings()) < args.min_pings:
            failures.append(f"expected at least {args.min_pings} probes, saw {len(app.pings())}")

        elapsed, code = app.close_and_wait(args.limit)
        if code is None:
            failures.append(f"the process still ran {args.limit} s after the close request")
        elif code != 0:
            failures.append(f"the process ended with exit code {code}")
        err = app.stderr_text()
        for sign in CRASH_SIGNS:
            if sign in err:
                failures.append(f"its output shows {sign!r}")
        if failures:
            print("program output:\n" + err, file=sys.stderr)
        elif code is not None:
            print(f"closed in {elapsed * 1000:.0f} ms, exit code 0")

    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
