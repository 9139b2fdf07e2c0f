#!/usr/bin/env bash
# The same tree built and tested with clang, so both supported compilers stay warning-free.
set -euo pipefail
cd "$(dirname "$0")/../.."
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-clang -j "$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-clang --output-on-failure -j "$(nproc)" --timeout 300
