#!/usr/bin/env bash
# The test suites that start threads (the desktop runner's jobs: monitoring, operations, stop,
# mass messaging, refresh and publishing, in the shell and end-to-end tests, LiveSettings, the Moments database
# mutex, the local WordPress site's server thread, the journal's writer threads, the window's run on
# the fleet's queue beside the tab's own connection) built with ThreadSanitizer (clang) and run.
# Only these suites are built. Every suite runs to its end so one run shows every report; any
# report fails the stage. The only suppressions are for what a Qt library reports inside itself
# (.ci/tsan.supp, each with its reason).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh
suites=(shell_tests chat_e2e_tests moments_e2e_tests contacts_e2e_tests monitoring_tests test_operations
  test_stores core_tests test_wordpress test_massmsg windows_logic_tests test_journal test_fleet_window)
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TSAN=ON >/dev/null
cmake --build build-tsan -j "$(nproc)" --target "${suites[@]}"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 exitcode=66 suppressions=$PWD/.ci/tsan.supp"
failed=()
for suite in "${suites[@]}"; do
  binary=$(find build-tsan/tests -type f -name "$suite" -perm -u+x | head -n 1)
  [ -n "$binary" ] || { echo "tsan: $suite was not built"; exit 1; }
  echo "== tsan: $suite"
  log=$(mktemp)
  status=0
  # In the suite's own build folder, as ctest runs it.
  (cd "$(dirname "$binary")" && "./$suite" --gtest_brief=1) >"$log" 2>&1 || status=$?
  reports=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
  if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
    cat "$log"
    failed+=("$suite (exit $status, $reports reports)")
  else
    tail -n 3 "$log"
  fi
  rm -f "$log"
  echo "tsan: $suite, $reports reports"
done
if [ "${#failed[@]}" -ne 0 ]; then
  printf 'tsan: failed: %s\n' "${failed[@]}"
  exit 1
fi
