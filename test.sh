#!/usr/bin/env bash
# Builds Orvik and runs every test. Installs what it needs on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Packaging: the installed desktop entry, metainfo and manual page pass desktop-file-validate,
# appstreamcli and man; the Debian package unpacks and its orvik runs.
./scripts/check-packaging.sh build

# Sanitizers, on the headless back end without benchmarks: every test under AddressSanitizer with
# UndefinedBehaviorSanitizer, and every test under ThreadSanitizer, the scenario tests of tests/
# with their waits widened (tests/support/TimeScale.h).
sanitizer_build() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_SANITIZE="$2" \
    -DORVIK_WITH_QT=OFF -DORVIK_WITH_BENCH=OFF >/dev/null
  cmake --build "$1" -j"$jobs"
}

sanitizer_build build-asan address
ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

sanitizer_build build-tsan thread
# The INN self-test is a shell script: nothing in it runs under the sanitizer.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -E '^inn_selftest$' --output-on-failure -j"$jobs"

# Fuzzing: every harness of fuzz/ (libFuzzer, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) replays its regression inputs, then runs 10 s from its seed corpus,
# as many at once as there are processors; a crash or a broken check fails the run.
# scripts/fuzz.sh SECONDS runs them longer.
./scripts/fuzz.sh 10
