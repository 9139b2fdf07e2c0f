#!/usr/bin/env bash
# The fleet's bench against a PostgreSQL server it starts itself in a temporary folder (as
# the postgres user when CI runs as root): 40 PCs, 20,000 recipient sends, no duplicate. The
# fleet's tests (two agents, one killed with SIGKILL; the server stopped during a run) run
# with the other tests in scripts/test.sh. Skipped, with the reason, where no server can start.
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v initdb >/dev/null && [ ! -x /usr/lib/postgresql/15/bin/initdb ]; then
  echo "fleet stage skipped: no PostgreSQL server on this machine (apt-get install postgresql)"
  exit 0
fi
# Only the bench is built here; the folder's other options stay as scripts/build.sh set them.
cmake -S . -B build -DKORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build --target bench_fleet
build/bench/bench_fleet 40 20000
