#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the window's look test (tests/gui/test_window_look.cpp) on Windows'
# own platform under Wine, in a prefix of its own that looks like a Windows
# desktop at DPI (scripts/windows/wine-desktop), on a private X display:
#   look.sh TEST.exe DPI WORK_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
test_exe="$1"
dpi="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT

bash "$ROOT/scripts/windows/wine-desktop" "$prefix" "$dpi"
export WINEPREFIX="$prefix" FONTCONFIG_FILE="$prefix/no-host-fonts.conf"
out="$work/result.txt"
status=0
# A screen larger than the window at 150 %: 980x900 logical is 1470x1350.
xvfb-run -a -s "-screen 0 2560x1600x24" wine "$test_exe" -o "Z:${out//\//\\},txt" \
  </dev/null >/dev/null 2>"$work/wine.err" || status=$?
if [ -s "$out" ]; then cat "$out"; else cat "$work/wine.err"; fi
exit $status
