#!/usr/bin/env bash
# CI stage: cross-builds the Windows adapter and its tests with mingw-w64 and runs them
# under Wine (the adapter-logic tests against the seam's fake run here too, and on Linux in
# the normal test run). Fails when any Win32 test fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/windows-cross-test.sh
