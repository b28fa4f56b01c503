#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Then it builds and runs the
# whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer (folder build-asan),
# where any report fails the run, and fuzzes every reader for about 30 seconds each
# (scripts/fuzz.sh). Before the second build it makes the Debian package of the first and checks
# it (scripts/check-deb.sh). VELTRANE_QUICK=1 stops after the first run, for a quick check while
# working.
# The first build holds the program's own code to its warnings (-Werror).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${VELTRANE_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
[ "${VELTRANE_QUICK:-0}" = 1 ] && exit 0

# The Debian package of the tested build: its control file and its files (scripts/check-deb.sh).
bash "$root/scripts/check-deb.sh" "$build"

asan=${VELTRANE_ASAN_BUILD_DIR:-$root/build-asan}
# The window tests' Qt keeps plugin and font caches until exit, which the leak checker reports;
# leaks are therefore not checked. Every other report stops the test.
# The options hold for the build too: it runs core_tests to list its test cases.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$asan" -j "$(nproc)"
(cd "$asan" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
unset ASAN_OPTIONS UBSAN_OPTIONS

bash "$root/scripts/fuzz.sh" short
