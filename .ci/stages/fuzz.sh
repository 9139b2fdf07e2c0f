#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs each from its seed
# corpus for a bounded time (KORVANE_FUZZ_SECONDS, 30 by default; eight targets, so about four
# minutes of fuzzing). Any crash, leak, sanitizer report or broken property fails the stage; the
# input is printed in base64, to be kept in fuzz/regressions/TARGET/ (the normal test suite runs
# those files).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${KORVANE_FUZZ_SECONDS:-30}
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON \
  -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_GUI=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_targets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  mkdir -p "$work/$target"
  if ! build-fuzz/fuzz/fuzz_"$target" "$work/$target" "$seeds" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$work/$target-" -print_final_stats=1 >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for artifact in "$work/$target"-*; do
      [ -e "$artifact" ] && { echo "input ($artifact):"; base64 "$artifact"; }
    done
    echo "fuzz: $target failed"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  cov=$(grep -o 'cov: [0-9]*' "$work/$target.log" | tail -n 1)
  echo "fuzz: $target ${seconds}s, $runs runs, $cov, no crash"
done
