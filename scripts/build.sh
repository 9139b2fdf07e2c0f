#!/usr/bin/env bash
# Configures and builds Korvane. Usage: scripts/build.sh [--sanitize] [--bench] [--no-gui]
# The build folder is build/ (build-sanitize/ with --sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
type=RelWithDebInfo
sanitize=OFF
bench=OFF
gui=ON
for opt in "$@"; do
  case "$opt" in
    --sanitize) dir=build-sanitize; type=Debug; sanitize=ON ;;
    --bench)    bench=ON ;;
    --no-gui)   gui=OFF ;;
    *) echo "build.sh: unknown option $opt" >&2; exit 2 ;;
  esac
done
# Every option is passed each time, so a folder configured earlier with other options follows this call.
args=(-DCMAKE_BUILD_TYPE=$type -DKORVANE_SANITIZE=$sanitize -DKORVANE_BUILD_BENCH=$bench -DKORVANE_BUILD_GUI=$gui)
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
