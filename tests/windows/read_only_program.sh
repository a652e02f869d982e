#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows test program from a folder the user cannot write in, as an
# installed copy in Program Files is: read_only_program.sh TEST.exe FUNCTION.
# Wine gets a prefix of its own, made by the user who runs the test; as root
# (which writes anywhere) that user is nobody, through setpriv.
set -euo pipefail
exe="$1"
shift
work="$(mktemp -d "${TMPDIR:-/tmp}/orvalis-wine-ro.XXXXXX")"
chmod 755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
run() { "${as_user[@]}" env HOME="$work" WINEPREFIX="$work/prefix" WINEDEBUG=-all \
          WINEDLLOVERRIDES="mscoree,mshtml=" "$@"; }
cleanup() { run wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

run wineboot --init >/dev/null 2>&1
program_dir="$work/prefix/drive_c/Program Files/Orvalis"
mkdir -p "$program_dir"
cp "$exe" "$program_dir/"
chmod 555 "$program_dir"
chmod 444 "$program_dir/$(basename "$exe")"
out="$work/out.txt"
run touch "$out"
ORVALIS_READ_ONLY_PROGRAM=1 run wine "C:\\Program Files\\Orvalis\\$(basename "$exe")" "$@" \
  -o "Z:${out//\//\\},txt" </dev/null >/dev/null 2>&1 && status=0 || status=$?
cat "$out"
exit $status
