#!/usr/bin/env bash
# The soak's short form: one virtual hour on the two misbehaving demo clients (one fault every
# 10 virtual minutes) with every monitoring feature, an operations run and the checks of the
# full day's run. It fails when a goal is missed: an input outside the clients' windows, a
# message sent twice or into the wrong chat, a stored row lost, a failure without a named line.
# The full day: build/bench/bench_soak (24 virtual hours; see README).
set -euo pipefail
cd "$(dirname "$0")/../.."
# Only the soak is built here; the folder's other options stay as scripts/build.sh set them.
cmake -S . -B build -DKORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build --target bench_soak
# Three seeds, so the hour meets different faults at different moments.
for seed in 1 2 3; do
  build/bench/bench_soak --hours=1 --seed="$seed"
done
