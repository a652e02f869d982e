#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/windows/build-deps --prebuilt with made-up prebuilt archives (a few
# bytes each, no real Qt in them): the one named after this recipe's
# fingerprints and listed in SHA256SUMS is unpacked into the cache, and the
# paths it was made under are turned into the cache's; no folder, a checksum
# that differs or a cache path too long for Qt's prefix field leave the cache
# as it was and say why. A shorter cache path keeps the prefix's length
# through a link to qt6.
# prebuilt_cache.sh REPOSITORY
set -euo pipefail
repo="$1"
command -v zstd >/dev/null || { echo "zstd (the program) is missing: skipped"; exit 77; }
# Short, so that the cache path is shorter than the one the archive names.
work="$(mktemp -d /tmp/op.XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "prebuilt: FAIL: $*" >&2; exit 1; }
out="$work/out"
deps() { # CACHE FOLDER: build-deps --prebuilt, what it says in $out
  ORVALIS_WINDOWS_CACHE="$1" ORVALIS_WINDOWS_PREBUILT="$2" \
    bash "$repo/scripts/windows/build-deps" --prebuilt >"$out" 2>&1
}
said() { cat "$out"; }
# Where the made-up archive says it was made: the shared one's place.
old=/root/.cache/orvalis/windows-x64
cache="$work/cache"

# No such folder: nothing is said, nothing is unpacked.
if deps "$cache" "$work/none"; then fail "the cache is complete without a prebuilt folder"; fi
[ ! -s "$out" ] || fail "without a prebuilt folder it says: $(said)"
[ ! -e "$cache/qt6" ] || fail "without a prebuilt folder there is a qt6"

# A folder without the archive: it names the one this recipe wants.
shared="$work/shared"
mkdir "$shared"
if deps "$cache" "$shared"; then fail "the cache is complete from an empty folder"; fi
name="$(sed -n 's/.*for this recipe (\(qt6-[0-9a-f]*-zstd-[0-9a-f]*\.tar\.zst\)).*/\1/p' "$out")"
[ -n "$name" ] || fail "the archive wanted is not named: $(said)"
qt_print="$(sed 's/^qt6-\([0-9a-f]*\)-zstd-.*/\1/' <<<"$name")"
zstd_print="$(sed 's/.*-zstd-\([0-9a-f]*\)\.tar\.zst$/\1/' <<<"$name")"

# The made-up archive: QtCore's prefix in its field of 256 bytes between
# other bytes, a qmake file and a pkg-config file that name the old place.
tree="$work/tree"
mkdir -p "$tree/qt6/lib" "$tree/zstd/lib/pkgconfig"
echo "$qt_print" >"$tree/qt6/.orvalis-recipe"
echo "$zstd_print" >"$tree/zstd/.orvalis-recipe"
python3 - "$tree/qt6/lib/libQt6Core.a" "$old/qt6" <<'EOF'
import sys
prefix = sys.argv[2].encode()
field = b"qt_prfxpath=" + prefix + bytes(256 - len(prefix))
open(sys.argv[1], "wb").write(b"!<arch>\n" + b"\x01" * 100 + field + b"GCC: (GNU) 12\0" + b"\x02" * 100)
EOF
echo "QMAKE_PRL_LIBS = $old/qt6/lib/libQt6Core.a" >"$tree/qt6/lib/Qt6Core.prl"
echo "prefix=$old/zstd" >"$tree/zstd/lib/pkgconfig/libzstd.pc"
tar -C "$tree" --zstd -cf "$shared/$name" qt6 zstd

# A checksum that differs: the cache keeps what it had.
echo "$(printf '0%.0s' $(seq 64))  $name" >"$shared/SHA256SUMS"
mkdir -p "$cache/qt6"
echo mine >"$cache/qt6/kept"
if deps "$cache" "$shared"; then fail "an archive with the wrong checksum was taken"; fi
grep -q "does not match its line in SHA256SUMS; building" "$out" || fail "$(said)"
[ "$(cat "$cache/qt6/kept")" = mine ] || fail "the cache changed"

# The archive as listed: unpacked, and moved to the cache's path.
(cd "$shared" && sha256sum "$name" >SHA256SUMS)
deps "$cache" "$shared" || fail "the archive was not taken: $(said)"
grep -q "made under $old, its paths now name $cache" "$out" || fail "$(said)"
[ ! -e "$cache/qt6/kept" ] || fail "the old qt6 is still there"
[ "$(cat "$cache/qt6/.orvalis-recipe")" = "$qt_print" ] || fail "no qt6 recipe"
[ "$(cat "$cache/zstd/.orvalis-recipe")" = "$zstd_print" ] || fail "no zstd recipe"
python3 - "$tree/qt6/lib/libQt6Core.a" "$cache/qt6/lib/libQt6Core.a" "$cache/qt6" <<'EOF' || fail "QtCore's prefix"
import sys
before, after = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
at = before.index(b"qt_prfxpath=") + 12
old_len = before.index(b"\0", at) - at
prefix = sys.argv[3].encode()
prefix += b"_" * (old_len - len(prefix))  # as long as the old one
expected = before[:at] + prefix + bytes(256 - len(prefix)) + before[at + 256:]
sys.exit(0 if after == expected else f"{after[at - 12:at + 300]!r}")
EOF
alias="$(python3 -c 'import sys; print(sys.argv[1] + "_" * (len(sys.argv[2]) - len(sys.argv[1])))' "$cache/qt6" "$old/qt6")"
[ "$alias" != "$cache/qt6" ] || fail "the test's cache path is not shorter than $old"
[ "$(readlink -f "$alias")" = "$(readlink -f "$cache/qt6")" ] || fail "the prefix $alias does not lead to qt6"
grep -qx "QMAKE_PRL_LIBS = $cache/qt6/lib/libQt6Core.a" "$cache/qt6/lib/Qt6Core.prl" \
  || fail "the qmake file: $(cat "$cache/qt6/lib/Qt6Core.prl")"
grep -qx "prefix=$cache/zstd" "$cache/zstd/lib/pkgconfig/libzstd.pc" \
  || fail "the pkg-config file: $(cat "$cache/zstd/lib/pkgconfig/libzstd.pc")"
[ -z "$(ls "$cache" | grep prebuilt || true)" ] || fail "a scratch folder was left in the cache"

# Taken already: nothing more is said.
deps "$cache" "$shared" || fail "$(said)"
[ ! -s "$out" ] || fail "a complete cache, yet it says: $(said)"

# A cache path longer than the one the archive names: nothing is unpacked.
longer="$work/$(printf 'y%.0s' $(seq 30))"
if deps "$longer" "$shared"; then fail "an archive was taken into a longer path"; fi
grep -q "too long for Qt's prefix field (at most 32 characters)" "$out" || fail "$(said)"
[ ! -e "$longer/qt6" ] || fail "qt6 was unpacked into a longer path"

# A cache path longer than Qt's prefix field holds: nothing is unpacked.
long="$work/$(printf 'x%.0s' $(seq 250))"
if deps "$long" "$shared"; then fail "an archive was taken into a path too long"; fi
grep -q "too long for Qt's prefix field" "$out" || fail "$(said)"
[ ! -e "$long/qt6" ] || fail "qt6 was unpacked into a path too long"
echo "prebuilt: ok"
