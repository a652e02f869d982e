#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program as the unprivileged user nobody, for the cases about
# file permissions, which do not bind root.
#   run_unprivileged.sh PROGRAM [ARGS...]
# The program is copied into a fresh folder under /tmp that nobody can read
# (the build tree may not be), and runs there with a HOME and a TMPDIR of its
# own; as root through setpriv, as any other user as it is. A case that was
# skipped fails the run, so that none meant to run here passes unseen.
set -eu

prog=$1
shift
work=$(mktemp -d /tmp/orvalis-unprivileged.XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
cp "$prog" "$work/test"
mkdir "$work/home" "$work/tmp"
chmod 755 "$work" "$work/test"
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$work/home" "$work/tmp"
  set -- setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/test" "$@"
else
  set -- "$work/test" "$@"
fi

cd "$work"
status=0
env -u XDG_RUNTIME_DIR HOME="$work/home" TMPDIR="$work/tmp" "$@" >"$work/output" 2>&1 || status=$?
cat "$work/output"
if grep -q '^SKIP' "$work/output"; then
  echo "run_unprivileged: a case was skipped" >&2
  exit 1
fi
exit "$status"
