#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program under a locale built here, so that no system locale
# needs to be installed.
#   run_in_locale.sh build LOCDIR NAME...   builds each NAME (it_IT, de_DE)
#                                          as LOCDIR/NAME.UTF-8
#   run_in_locale.sh run LOCDIR NAME PROGRAM [ARGS...]
#                                          runs PROGRAM with LOCPATH=LOCDIR
#                                          and LC_ALL=NAME.UTF-8
# Before running, it checks that the locale really is in effect: its decimal
# separator is a comma, so a number written through the C library's locale
# would show it.
set -eu

mode=$1
locdir=$2
shift 2

case "$mode" in
build)
  mkdir -p "$locdir"
  for name in "$@"; do
    # -c: the locale sources give warnings that are no errors here.
    localedef -c -i "$name" -f UTF-8 "$locdir/$name.UTF-8" || true
    if [ ! -e "$locdir/$name.UTF-8/LC_NUMERIC" ]; then
      echo "run_in_locale: localedef did not build $name.UTF-8 in $locdir" >&2
      exit 1
    fi
  done
  ;;
run)
  name=$1
  shift
  export LOCPATH="$locdir" LC_ALL="$name.UTF-8"
  unset LANGUAGE || true
  point=$(locale -k decimal_point)
  if [ "$point" != 'decimal_point=","' ]; then
    echo "run_in_locale: $LC_ALL from $LOCPATH is not in effect ($point)" >&2
    exit 1
  fi
  exec "$@"
  ;;
*)
  echo "usage: run_in_locale.sh build LOCDIR NAME... | run LOCDIR NAME PROGRAM [ARGS...]" >&2
  exit 2
  ;;
esac
