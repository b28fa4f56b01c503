#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (folder build-fuzz). For each target it
# first runs the kept crashing inputs once (tests/fuzz/regressions/<target>), then fuzzes from the
# seed corpus (tests/fuzz/corpus/<target>). The regressions are not mutated further: several are
# large inputs that made a reader slow, and as seeds they would slow every input made from them.
#
#   bash scripts/fuzz.sh                 10^7 inputs per target
#   bash scripts/fuzz.sh 100000          that many inputs per target
#   bash scripts/fuzz.sh 10000000 600    10^7 inputs per target, but at most 600 s each
#   bash scripts/fuzz.sh short           about 30 seconds per target (what CI runs)
#   FUZZ_TARGETS="ini dates" bash scripts/fuzz.sh short    only these targets
#
# New inputs the fuzzer finds go to build-fuzz/corpus/<target>, never into the checked-in seeds.
# A crash, a hang (over 10 s for one input) or a memory blow-up (over 2 GiB) stops with the
# failing input written to build-fuzz/findings/<target>/ and a non-zero exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-10000000}
max_time=${2:-}
build=${VELTRANE_FUZZ_BUILD_DIR:-$root/build-fuzz}
all_targets=(archive ini search_index tree_cache grd cipher dates numbers billing_input)
read -r -a targets <<< "${FUZZ_TARGETS:-${all_targets[*]}}"

case "$mode" in
  short) limit=(-max_total_time=30) ;;
  ''|*[!0-9]*) echo "usage: fuzz.sh [runs|short]" >&2; exit 2 ;;
  *) limit=(-runs="$mode") ;;
esac
[ -n "$max_time" ] && limit+=(-max_total_time="$max_time")

command -v clang++ >/dev/null || bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

# A freed block waits in a 16 MiB quarantine (not 256 MiB) before it is used again, and an
# allocation keeps 10 frames of its call stack (not 30): an input allocates far less than 16 MiB,
# so a use after free within one input is still caught, and the INI target runs a quarter faster.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1:quarantine_size_mb=16:malloc_context_size=10}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  # INI files are a few hundred bytes; at 64 KiB an input of many short lines costs the INI
  # target a third of a second, and the inputs bred from it as much.
  max_len=65536
  [ "$t" = ini ] && max_len=4096
  echo "== $t (${mode})"
  start=$(date +%s)
  : > "$build/findings/$t.log"
  regressions=()
  [ -d "$root/tests/fuzz/regressions/$t" ] &&
    mapfile -t regressions < <(find "$root/tests/fuzz/regressions/$t" -type f | sort)
  if [ ${#regressions[@]} -gt 0 ] && ! "$build/tests/fuzz/${t}_fuzz" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=2048 "${regressions[@]}" 2>> "$build/findings/$t.log"; then
    status=1
    tail -n 40 "$build/findings/$t.log" >&2
    echo "!! $t failed on a kept regression input" >&2
    continue
  fi
  if ! "$build/tests/fuzz/${t}_fuzz" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "$root/tests/fuzz/corpus/$t" \
      2>> "$build/findings/$t.log"; then
    status=1
    tail -n 40 "$build/findings/$t.log" >&2
    echo "!! $t failed; input kept in $findings" >&2
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$t.log" | grep -o '[0-9]*$' || true)
  echo "   $t: ${runs:-?} inputs in $(( $(date +%s) - start )) s" | tee -a "$build/findings/summary.txt"
done
exit $status
