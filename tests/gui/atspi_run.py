# SPDX-License-Identifier: GPL-3.0-or-later
"""A short run of the real orvalis, done the way a screen reader user does:
every input, button and tab found by its accessible name over AT-SPI, the
form filled and the run started through the accessibility layer, then the
activity log read through its text interface (the whole text and one line by
offset) and the final status panel read back.

    atspi_run.py --program PATH

Exits 77 (a skip) only when the accessibility packages are absent.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import atspi_driver as at  # noqa: E402
from x11_app import X11App  # noqa: E402

SKIP = 77
LOG_NAME = "Attivit\u00e0 in tempo reale"
TABS = ("Configurazione Test", "Configurazione IMAP", LOG_NAME)
BUTTONS = ("Aggiorna campi", "Avvia Test", "Pausa", "Termina Test",
           "Salva attivit\u00e0 in file di testo", "Pulisci log")
ENTRIES = ("IP #1:", "Nome file log:", "Durata test (minuti):")
CONTROLS = ("push button", "text", "password text", "spin button", "check box", "radio button",
            "page tab")
COUNT = "Quanti IP vuoi monitorare contemporaneamente?"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    args = ap.parse_args()

    absent = at.missing()
    if absent:
        print("SKIP: not installed: " + ", ".join(absent))
        return SKIP

    failures = []
    with at.AtspiSession() as bus, X11App(args.program, env=bus.app_env()) as x:
        x.wait_for_window()
        app = bus.application("orvalis")

        # Every control has a name, and the ones used below are found by it.
        for acc in at.walk(app):
            if at.role_of(acc) in CONTROLS and not (acc.name or "").strip():
                failures.append(f"a {at.role_of(acc)} without a name")
        for name in TABS:
            at.find(app, name=name, role="page tab")
        for name in BUTTONS:
            at.find(app, name=name, role="push button")
        for name in ENTRIES:
            at.find(app, name=name, role="text")
        count = at.find(app, name=COUNT, role="spin button")
        if count.queryValue().currentValue != 1:
            failures.append(f"the address count starts at {count.queryValue().currentValue}")

        # The form, through the editable text interface; the run, through
        # the start button's action.
        at.set_text(at.find(app, name="IP #1:", role="text"), "127.0.0.1")
        at.set_text(at.find(app, name="Nome file log:", role="text"), "lettore.txt")
        at.set_text(at.find(app, name="Durata test (minuti):", role="text"), "0.05")
        at.press(at.find(app, name="Avvia Test", role="push button"))

        status = at.find(app, description="STATO TEST", role="label")
        at.wait_until(lambda: "Connessione" in (status.name or ""), 90, "no verdict")
        if len(x.pings()) < 2:
            failures.append(f"only {len(x.pings())} probes")

        log = at.find(app, name=LOG_NAME, role="text")
        whole = at.text_of(log)
        lines = [line for line in whole.split("\n") if "127.0.0.1" in line]
        if len(lines) < 2:
            failures.append(f"the log read through AT-SPI has no probe lines:\n{whole}")
        else:
            # One line by offset: its start, and a character inside it.
            start = whole.index(lines[1])
            for offset in (start, start + len(lines[1]) // 2):
                text, s, e = at.line_at(log, offset)
                if (text, s) != (lines[1] + "\n", start):
                    failures.append(f"line at {offset}: {text!r} from {s}, "
                                    f"not {lines[1]!r} from {start}")
        if log.queryText().characterCount != len(whole.encode("utf-16-le")) // 2:
            failures.append("the character count is not the text's UTF-16 length")

        # The status panel at the end.
        report = at.find(app, description="FILE LOG", role="label")
        if not (report.name or "").endswith("lettore.txt"):
            failures.append(f"the report label reads {report.name!r}")
        verdicts = at.find_all(app, name="Connessione OK", role="label")
        if not verdicts:
            failures.append("no label reads the verdict 'Connessione OK'")
        print(f"status: {status.name!r}; report: {report.name!r}; "
              f"{len(lines)} probe lines; {log.queryText().characterCount} characters")
        if failures:
            print("program output:\n" + x.stderr_text(), file=sys.stderr)

    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
