#!/usr/bin/env bash
# Cross-builds the Windows adapter and its tests with mingw-w64 and runs them under Wine on
# a private X display. Exit status: that of the test program (non-zero if any test failed).
# Usage: scripts/windows-cross-test.sh [gtest options...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh wine

build=build-win
cmake -S cmake/windows-cross -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j 2

work=$(mktemp -d /tmp/korvane-wine.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all DBUS_SESSION_BUS_ADDRESS=disabled:
# No installer prompts; a crash ends the program instead of opening a modal debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

display=""
for n in $(seq 90 150); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "windows-cross-test: no free X display" >&2; exit 1; }

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Wine's output goes to files: its background processes would hold a pipe open.
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"

timeout 180 wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }

status=0
timeout 480 wine "$build/tests-windows/windows_adapter_tests.exe" "$@" >"$work/tests.log" 2>&1 || status=$?
cat "$work/tests.log"
[ "$status" -eq 0 ] || echo "windows-cross-test: the Win32 tests failed (status $status)" >&2
exit "$status"
