#!/usr/bin/env bash
# Installs what is missing, builds Veltrane, installs it into its program folder and starts it.
#   scripts/run.sh [PROGRAM_FOLDER]     (default: ~/Veltrane)
# The program folder holds the office's data; it lies outside the build tree so that a rebuild
# or a `git clean` never touches it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$HOME/Veltrane}
bash "$root/scripts/install-deps.sh"
build=${VELTRANE_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target veltrane
mkdir -p "$folder"
install -m 755 "$build/veltrane" "$folder/veltrane"
# The program's own files beside it: the animated cursor and the user guide.
for asset in 123.ani 使用说明.txt; do
  if [ -f "$root/assets/$asset" ]; then
    install -m 644 "$root/assets/$asset" "$folder/$asset"
  fi
done
echo "Veltrane installed in $folder"
exec "$folder/veltrane"
