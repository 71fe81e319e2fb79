#!/usr/bin/env bash
# Builds the fuzz harnesses of fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each of them: first on its regression inputs, then for SECONDS seconds (default 60)
# from its seed corpus, as many at once as there are processors.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     e.g. scripts/fuzz.sh 600 line_reader group_file
# The inputs each run finds are kept in BUILD/corpus/HARNESS for the next run; an input that
# crashes or breaks a check is written to BUILD/artifacts/ and the script fails.
# FUZZ_BUILD_DIR chooses the build directory (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVIK_FUZZ=ON -DORVIK_WITH_QT=OFF -DORVIK_WITH_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzzers

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    harnesses+=("${name%_fuzz}")
  done
fi

mkdir -p "$build/artifacts" "$build/logs"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one harness; its output goes to a log that is shown when it fails.
run_one() {
  local name=$1 program="$build/fuzz/$1_fuzz" log="$build/logs/$1.log"
  local found="$build/corpus/$1"
  mkdir -p "$found"
  : >"$log"
  if [ -d "fuzz/regressions/$name" ] && [ -n "$(ls -A "fuzz/regressions/$name")" ]; then
    if ! "$program" -runs=1 "fuzz/regressions/$name"/* >>"$log" 2>&1; then
      echo "fuzz: $name fails on a regression input" >&2
      tail -n 40 "$log" >&2
      return 1
    fi
  fi
  if ! "$program" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$found" "fuzz/corpus/$name" >>"$log" 2>&1; then
    echo "fuzz: $name failed; the input is in $build/artifacts/" >&2
    tail -n 60 "$log" >&2
    return 1
  fi
  echo "fuzz: $name $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2) runs, no fault"
}

failed=0
running=0
for name in "${harnesses[@]}"; do
  if [ ! -x "$build/fuzz/${name}_fuzz" ]; then
    echo "fuzz: no harness $name" >&2
    exit 2
  fi
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
