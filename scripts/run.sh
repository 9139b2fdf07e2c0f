#!/usr/bin/env bash
# Starts the built korvane. Its working directory is the repository root: config/ (settings,
# templates, the task file), log/, exports/, dl/ and img/korvaneApp.ico are found there.
# On Linux the app drives a simulated desktop with two demo WeChat clients.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/src/app/korvane
if [ ! -x "$exe" ]; then
  echo "run.sh: $exe is not built; run scripts/build.sh first" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    # Headless: the window opens on a virtual screen (screenshots with DISPLAY and import).
    echo "run.sh: no display; starting on a virtual X screen (xvfb-run); the window is not visible here" >&2
    mkdir -p config
    exec xvfb-run -a "$exe" "$@"
  else
    echo "run.sh: no display; start it on a desktop, or install Xvfb (scripts/install-deps.sh gui) and run: xvfb-run -a scripts/run.sh" >&2
  fi
  exit 1
fi
mkdir -p config
exec "$exe" "$@"
