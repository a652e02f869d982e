#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/windows/build-deps takes the Debian archive from the machine's own
# apt set-up: each case below is an apt folder of its own (APT_ETC), and the
# archive printed by `build-deps --mirror` must be the one expected.
# build_deps_mirror.sh BUILD_DEPS WORK_DIR
set -uo pipefail
build_deps="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
failed=0

check() { # NAME EXPECTED (empty: refused); the folder is $work/NAME
  local name="$1" expected="$2" got status
  got="$(APT_ETC="$work/$name" bash "$build_deps" --mirror 2>"$work/$name.err")"
  status=$?
  if [ -z "$expected" ]; then
    if [ $status -eq 0 ] || ! grep -q "no Debian archive for bookworm" "$work/$name.err"; then
      echo "FAIL $name: expected a refusal, got \"$got\" (exit $status)"; failed=1; return
    fi
  elif [ $status -ne 0 ] || [ "$got" != "$expected" ]; then
    echo "FAIL $name: expected \"$expected\", got \"$got\" (exit $status): $(cat "$work/$name.err")"
    failed=1; return
  fi
  echo "ok   $name"
}

case_dir() { mkdir -p "$work/$1/sources.list.d"; echo "$work/$1"; }

d=$(case_dir deb822)
cat >"$d/sources.list.d/debian.sources" <<'SRC'
Types: deb
# a comment about the mirror
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main
SRC
check deb822 http://mirror.example/debian

d=$(case_dir deb822_second_stanza)
cat >"$d/sources.list.d/debian.sources" <<'SRC'
Types: deb
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main

Types: deb deb-src
URIs: https://archive.example.net/debian https://other.example.net/debian
Suites: bookworm
Components: main contrib
SRC
check deb822_second_stanza https://archive.example.net/debian

d=$(case_dir deb822_disabled)
cat >"$d/sources.list.d/a.sources" <<'SRC'
Enabled: no
Types: deb
URIs: http://old.example/debian
Suites: bookworm
SRC
cat >"$d/sources.list.d/b.sources" <<'SRC'
types: deb
uris: http://new.example/debian
suites: bookworm
SRC
check deb822_disabled http://new.example/debian

d=$(case_dir one_line)
cat >"$d/sources.list" <<'SRC'
# deb http://commented.example/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian bookworm main
deb http://mirror.example/debian-security bookworm-security main
SRC
check one_line http://mirror.example/debian

d=$(case_dir one_line_in_parts)
echo "deb-src http://parts.example/debian bookworm main" >"$d/sources.list.d/extra.list"
check one_line_in_parts http://parts.example/debian

d=$(case_dir other_suites_only)
echo "deb http://mirror.example/debian trixie main" >"$d/sources.list"
check other_suites_only ""

mkdir -p "$work/nothing"
check nothing ""

exit $failed
