#!/usr/bin/env bash
# The suites that drive flows against the simulated client, run again with every reaction of
# the client at its slowest (3 x its base time): a wait for the client's UI that moves on
# before the client has reacted fails here. Only these suites are built (in build/, which the
# g++ run has built already).
set -euo pipefail
cd "$(dirname "$0")/../.."
suites=(chat_e2e_tests moments_e2e_tests contacts_e2e_tests sim_tests shell_tests surface_tests test_instances
  monitoring_tests test_operations stop_e2e_tests)
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target "${suites[@]}"
export QT_QPA_PLATFORM=offscreen
export KORVANE_SIM_REACTIONS=slowest
logs=$(mktemp -d)
pids=()
for suite in "${suites[@]}"; do
  binary=$(find build/tests -type f -name "$suite" -perm -u+x | head -n 1)
  [ -n "$binary" ] || { echo "slowest: $suite was not built"; exit 1; }
  # In the suite's own build folder, as ctest runs it.
  (cd "$(dirname "$binary")" && "./$suite" --gtest_brief=1) >"$logs/$suite.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!suites[@]}"; do
  suite=${suites[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$logs/$suite.log"
    failed+=("$suite (exit $status)")
  fi
  echo "slowest: $suite: $(grep -E '^\[  (PASSED|FAILED)  \] [0-9]+ test' "$logs/$suite.log" | tr '\n' ' ')"
done
rm -rf "$logs"
if [ "${#failed[@]}" -ne 0 ]; then
  printf 'slowest: failed: %s\n' "${failed[@]}"
  exit 1
fi
