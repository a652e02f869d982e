MAKEFLAGS += --no-print-directory
# make run   installs what is missing, builds and starts Orvalis
# make test  installs what is missing, builds and runs every test
# make bench builds and runs the benchmarks
# make fuzz  builds the parsers' fuzz harnesses with clang and runs each
#            for FUZZ_SECONDS (default 60)
BUILD      ?= build
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)

.PHONY: all deps build run test test-main test-tsan bench fuzz clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/src/orvalis

test: test-main test-tsan

test-main: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The engine's tests again, built with ThreadSanitizer. Qt is not built with
# the sanitizer: accesses made inside its libraries (QtTest's watchdog, libc
# calls from QDateTime) are not judged; every access of our own code is.
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORVALIS_CORE_ONLY=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --output-on-failure -L engine -j $(JOBS)

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@bash bench/run-all $(BUILD)

# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer; Qt, built
# with GCC, is used as it is. Findings land in $(FUZZ_BUILD)/fuzz-findings.
fuzz:
	@bash scripts/install-deps fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVALIS_CORE_ONLY=ON -DORVALIS_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	@bash tests/fuzz/run-all $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
