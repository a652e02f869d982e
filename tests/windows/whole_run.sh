#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A short run through the real window built for Windows, under Wine with
# Wine's own ping: 127.0.0.1 to 127.0.0.3 for 12 s of active time. The report
# must have Windows line ends and say what the probes did: every address
# probed about once a second, none failed.
# whole_run.sh SCREENSHOT_TOOL.exe WORK_DIR (WINEPREFIX set by scripts/windows/test)
set -euo pipefail
tool="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
winpath() { local p="$1"; echo "Z:${p//\//\\}"; }
fail() { echo "whole run: FAIL: $*" >&2; exit 1; }

QT_QPA_PLATFORM=offscreen WINEDEBUG=-all wine "$tool" --addresses 3 --duration 0.2 --run-seconds 12 \
  --until-end --real-ping --report-dir "$(winpath "$work")" --out "$(winpath "$work/window.png")" \
  </dev/null >"$work/wine.out" 2>&1 || { cat "$work/wine.out"; fail "the program failed"; }
report="$work/network_log.txt"
[ -s "$report" ] || fail "no report in $work"
[ -s "$work/window.png" ] || fail "no picture of the window"
lines=$(wc -l <"$report")
crlf=$(grep -c $'\r$' "$report" || true)
[ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "$crlf of $lines lines end with CR LF"
tr -d '\r' <"$report" >"$work/report.lf"
for i in 1 2 3; do
  section="$(sed -n "/IP: 127.0.0.$i\$/,/^  >>>/p" "$work/report.lf")"
  total=$(sed -n 's/^  Ping totali  : //p' <<<"$section")
  failed=$(sed -n 's/^  Ping falliti : //p' <<<"$section")
  rate=$(sed -n 's/^  Successo     : //p' <<<"$section")
  # 12 s of active time, one probe a second: 11 to 13 probes.
  [ -n "$total" ] && [ "$total" -ge 11 ] && [ "$total" -le 13 ] || fail "127.0.0.$i: $total probes"
  [ "$failed" = 0 ] || fail "127.0.0.$i: $failed failed"
  [ "$rate" = "100.0%" ] || fail "127.0.0.$i: success $rate"
  echo "127.0.0.$i: $total probes, $failed failed, $rate"
done
grep -q "IP monitorati: 3" "$work/report.lf" || fail "the report does not count 3 addresses"
echo "whole run: ok"
