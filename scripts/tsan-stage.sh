#!/usr/bin/env bash
# Not yet a CI stage: the tests that start threads (the monitoring and operations workers and stop_tasks
# in the shell tests, LiveSettings, the Moments database mutex, the local WordPress site's
# server thread) built with ThreadSanitizer (clang) and run. Any report fails the stage; the
# only suppressions are for what a Qt library reports inside itself (scripts/tsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
suites=(shell_tests test_stores core_tests test_wordpress test_operations)
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TSAN=ON >/dev/null
cmake --build build-tsan -j "$(nproc)" --target "${suites[@]}"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
for suite in "${suites[@]}"; do
  binary=$(find build-tsan/tests -type f -name "$suite" -perm -u+x | head -n 1)
  [ -n "$binary" ] || { echo "tsan: $suite was not built"; exit 1; }
  echo "== tsan: $suite"
  "$binary" --gtest_brief=1
done
