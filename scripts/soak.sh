#!/usr/bin/env bash
# The long kill loop: builds vt_driver and kill_loop and runs KILLS kills (default 1000) of the
# program in the middle of a random mix of every step that writes (see kill_loop.cpp), checking
# the program folder after each one. Not part of the default test run (ctest runs a short loop of
# 50 kills: ctest -L reliability). Further arguments go to kill_loop (e.g. --without restore).
#   scripts/soak.sh [KILLS] [MAX_DELAY_MS] [SEED] [--without KIND,...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target kill_loop vt_driver
QT_QPA_PLATFORM=offscreen "$build/tests/kill_loop" "${1:-1000}" "${2:-1500}" "${3:-1}" "${@:4}"
