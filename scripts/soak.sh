#!/usr/bin/env bash
# The long kill loop: builds vt_driver and kill_loop and runs KILLS kills (default 1000) of the
# program in the middle of readings and payments, checking the program folder after each one.
# Not part of the default test run (ctest runs the same loop with 50 kills: ctest -L reliability).
#   scripts/soak.sh [KILLS] [MAX_DELAY_MS] [SEED]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target kill_loop vt_driver
QT_QPA_PLATFORM=offscreen "$build/tests/kill_loop" "${1:-1000}" "${2:-500}" "${3:-1}"
