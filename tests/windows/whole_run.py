# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole run through the real program built for Windows, as a user makes
it: orvalis.exe under Wine on Windows' own platform, on a 1366x768 screen,
driven with the mouse and the keyboard. Three addresses, 127.0.0.1 to
127.0.0.3, for 0.2 minutes (12 s of active time), started with F5. The
probes go through the system folder's ping.exe: a stand-in
(fake_ping.cpp) that sends a real echo request through the system's ICMP
interface, as Windows' ping does, but for the 4th to 6th call for
127.0.0.3, which time out. The report, in the working folder, must have
Windows line ends and say what the probes did: about one a second each,
none failed for the first two addresses, three in one outage for the third.

    whole_run.py --program orvalis.exe --fake-ping fake_ping.exe --work DIR
"""

import argparse
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wine_app import (TITLE, X11AppError, check_inside_screen, end_prefix,  # noqa: E402
                      key_and_wait_for_paint, make_prefix, wait_painted, wine_app,
                      windows_path)

# Where the widgets are in the window at 96 DPI (the same on Linux): the
# count of addresses, the first address.
COUNT_FIELD = (345, 118)
FIRST_ADDRESS = (156, 177)
# Where the second address field appears once the count is 3.
SECOND_ADDRESS_AREA = (270, 165, 200, 25)
DOWN = "127.0.0.3:4-6"


def section(report, address):
    """The report's part about `address`, up to the next address or the end."""
    start = report.find(f"IP: {address}\n")
    if start < 0:
        return ""
    ends = [e for e in (report.find("\n  IP: ", start + 1), report.find("FINE REPORT", start))
            if e >= 0]
    return report[start:min(ends)] if ends else report[start:]


def field(text, name):
    m = re.search(r"^  " + re.escape(name) + r"\s*: (.*)$", text, re.M)
    return m.group(1).strip() if m else None


def check_report(path, failures):
    raw = open(path, "rb").read()
    lines = raw.split(b"\n")[:-1]
    if not lines or any(not line.endswith(b"\r") for line in lines):
        failures.append("the report's lines do not all end with CR LF")
    report = raw.decode("utf-8").replace("\r\n", "\n")
    if "IP monitorati: 3" not in report:
        failures.append("the report does not count 3 addresses")
    for i in (1, 2, 3):
        address = f"127.0.0.{i}"
        text = section(report, address)
        total, failed, rate = (field(text, n) for n in ("Ping totali", "Ping falliti", "Successo"))
        print(f"{address}: {total} probes, {failed} failed, {rate}")
        if not total or not 11 <= int(total) <= 13:
            failures.append(f"{address}: {total} probes in 12 s")
            continue
        if i < 3:
            if failed != "0" or rate != "100.0%" or "Nessuna interruzione rilevata." not in text:
                failures.append(f"{address}: {failed} failed, {rate}")
        else:
            outages = re.findall(r"Durata : ([\d.]+) secondi", text)
            if failed != "3" or "Interruzioni: 1" not in text or len(outages) != 1 \
                    or not 2.0 <= float(outages[0]) <= 4.5:
                failures.append(f"{address}: {failed} failed, outages {outages}")
            else:
                print(f"{address}: one outage of {outages[0]} s")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--fake-ping", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    env = make_prefix(os.path.join(args.work, "prefix"), 96)

    # The stand-in in place of the system folder's ping.exe, which Wine
    # would otherwise replace with its own.
    system32 = os.path.join(env["WINEPREFIX"], "drive_c", "windows", "system32")
    shutil.copy(args.fake_ping, os.path.join(system32, "ping.exe"))
    calls = os.path.join(args.work, "calls")
    env["WINEDLLOVERRIDES"] += ";ping.exe=n"
    env.update(ORVALIS_FAKE_PING="echo", ORVALIS_FAKE_PING_LOG=windows_path(calls),
               ORVALIS_FAKE_PING_DOWN=DOWN)

    failures = []
    try:
        with wine_app(args.program, env, screen="1366x768x24") as app:
            app.wait_for_window(TITLE, timeout=90)
            print(f"window titled {TITLE!r}")
            check_inside_screen(app, failures)
            wait_painted(app)
            app.click(*COUNT_FIELD)
            app.key("End")
            for _ in range(3):
                app.key("BackSpace")
            app.type_text("3")
            key_and_wait_for_paint(app, "Return", SECOND_ADDRESS_AREA)
            app.click(*FIRST_ADDRESS)
            app.key("End")
            for _ in range(15):
                app.key("BackSpace")
            app.type_text("127.0.0.1")
            # Tab selects the next field's text: typing replaces it.
            for text in ("127.0.0.2", "127.0.0.3"):
                app.key("Tab")
                app.type_text(text)
            app.key("Tab")  # the report's name stays network_log.txt
            app.key("Tab")
            app.type_text("0.2")
            app.key("F5")
            report = os.path.join(app.cwd, "network_log.txt")
            end = time.monotonic() + 90
            while time.monotonic() < end and not os.path.exists(report):
                time.sleep(0.5)
            if not os.path.exists(report):
                failures.append("no report in the working folder within 90 s of F5")
            else:
                shutil.copy(report, os.path.join(args.work, "network_log.txt"))
                check_report(report, failures)
            elapsed, code = app.close_and_wait(limit=15)
            if code is None:
                failures.append("the program did not end when its window was closed")
    except X11AppError as e:
        failures.append(str(e))
    finally:
        end_prefix(env)
        shutil.rmtree(env["WINEPREFIX"], ignore_errors=True)
    if os.path.exists(calls):
        n = open(calls, "rb").read().count(b"\n")
        print(f"{n} pings through the system folder's ping.exe")
    for f in failures:
        print("FAIL:", f)
    print("whole run:", "FAIL" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
