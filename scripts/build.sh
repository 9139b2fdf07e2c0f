#!/usr/bin/env bash
# Configures and builds Korvane. Usage: scripts/build.sh [--sanitize] [--bench] [--no-gui]
# The build folder is build/ (build-sanitize/ with --sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
for opt in "$@"; do
  case "$opt" in
    --sanitize) dir=build-sanitize; args=(-DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON) ;;
    --bench)    args+=(-DKORVANE_BUILD_BENCH=ON) ;;
    --no-gui)   args+=(-DKORVANE_BUILD_GUI=OFF) ;;
    *) echo "build.sh: unknown option $opt" >&2; exit 2 ;;
  esac
done
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
