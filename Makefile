# SPDX-License-Identifier: GPL-3.0-or-later
MAKEFLAGS += --no-print-directory
# make run   installs what is missing, builds and starts Orvalis
# make test  installs what is missing, builds and runs every test
# make bench builds and runs the benchmarks
# make package builds the Debian package build/orvalis_<version>_<arch>.deb
# Build folders come from CMakePresets.json: build/, build-asan/, build-tsan/.
# make soak a simulated run of SOAK_DAYS days (default 7) through the whole
#            program, checked against its script, with memory per day
# make fuzz  builds the parsers' fuzz harnesses with clang and runs each
#            for FUZZ_SECONDS (default 60)
# make windows          cross-builds build-windows/orvalis.exe (the first time
#                       also the static Qt and zstd, into WINDOWS_CACHE)
# make test-windows     runs the Windows build's tests under Wine
# make windows-package  the portable zip and the installer, in build-windows/
FUZZ_SECONDS ?= 60
SOAK_DAYS  ?= 7
JOBS       ?= $(shell nproc)
# WERROR=ON turns every compiler warning into an error (CI sets it).
WERROR     ?= OFF
CONFIGURE   = -DORVALIS_WERROR=$(WERROR) >/dev/null

# Where the Windows build's static Qt and zstd are kept between builds.
WINDOWS_CACHE ?= $(or $(ORVALIS_WINDOWS_CACHE),$(or $(XDG_CACHE_HOME),$(HOME)/.cache)/orvalis/windows-x64)
WINDOWS_QT     = $(WINDOWS_CACHE)/qt6

.PHONY: all deps build run test test-main test-tsan test-asan bench soak package fuzz clean
.PHONY: windows-deps windows test-windows windows-package

all: build

deps:
	@bash scripts/install-deps

build: deps
	@cmake --preset default $(CONFIGURE)
	@cmake --build --preset default -j $(JOBS)

run: build
	./build/src/orvalis

# The main build's tests, the core's tests again under ThreadSanitizer, and
# the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer
# (but for the Debian package's tests, which are about the package).
test: test-main test-tsan test-asan

test-main: build
	cd build && ctest --output-on-failure -j $(JOBS)

# Qt is not built with the sanitizer: accesses made inside its libraries
# (QtTest's watchdog, libc calls from QDateTime) are not judged; every access
# of our own code is. The probe test starts processes, which ThreadSanitizer
# cannot follow from a threaded program.
# The suppressions are read from a copy under /tmp: the cases run as the
# unprivileged user cannot read a tree in a private folder (mktemp -d).
test-tsan: deps
	@cmake --preset tsan $(CONFIGURE)
	@cmake --build --preset tsan -j $(JOBS)
	@supp=$$(mktemp /tmp/orvalis-tsan.XXXXXX) || exit 1; status=0; \
	  cp tests/tsan.supp "$$supp" && chmod 644 "$$supp" && cd build-tsan \
	  && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$$supp" \
	  ctest --output-on-failure -LE probe -j $(JOBS) || status=$$?; rm -f "$$supp"; exit $$status

# Leaks fail the run too: a widget left without a parent shows up here.
test-asan: deps
	@cmake --preset asan $(CONFIGURE)
	@cmake --build --preset asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0" \
	  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
	  ctest --output-on-failure -LE package -j $(JOBS)

bench: build
	@cmake --build build --target benchmarks -j $(JOBS)
	@bash bench/run-all build

soak: build
	@cmake --build build --target orvalis_soak -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ./build/bench/orvalis_soak --days $(SOAK_DAYS)

package: build
	cd build && cpack -G DEB

# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer; Qt, built
# with GCC, is used as it is. Findings land in build-fuzz/fuzz-findings.
fuzz:
	@bash scripts/install-deps fuzz
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVALIS_CORE_ONLY=ON -DORVALIS_FUZZ=ON >/dev/null
	@cmake --build build-fuzz --target fuzzers -j $(JOBS)
	@bash tests/fuzz/run-all build-fuzz $(FUZZ_SECONDS)

windows-deps:
	@bash scripts/install-deps windows
	@ORVALIS_WINDOWS_CACHE=$(WINDOWS_CACHE) JOBS=$(JOBS) bash scripts/windows/build-deps

# Qt's own toolchain file sets the host tools up; it chains to ours.
windows: windows-deps
	@cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_QT)/lib/cmake/Qt6/qt.toolchain.cmake \
	  -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/cmake/windows/mingw-w64-x86_64.cmake \
	  -DCMAKE_PREFIX_PATH="$(WINDOWS_QT);$(WINDOWS_CACHE)/zstd" \
	  -DCMAKE_FIND_ROOT_PATH="$(WINDOWS_QT);$(WINDOWS_CACHE)/zstd" \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/windows/wine-run \
	  $(CONFIGURE)
	@cmake --build build-windows --target orvalis -j $(JOBS)

test-windows: windows
	@cmake --build build-windows -j $(JOBS)
	@bash scripts/windows/test build-windows -j $(JOBS)

windows-package: windows
	@bash scripts/windows/package build-windows

clean:
	rm -rf build build-asan build-tsan build-fuzz build-windows
