#!/usr/bin/env bash
# Builds the Debian package from a build folder (cpack -G DEB) and checks it without installing
# it: its control file (the name, the dependencies) and its files (the program, the desktop entry,
# the icons at every size, the shared files).
#   scripts/check-deb.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: check-deb.sh BUILD_FOLDER}" && pwd)
out=$build/deb
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out.log" 2>&1) || { cat "$out.log" >&2; exit 1; }
debs=("$out"/veltrane_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "check-deb: no single package in $out" >&2; exit 1; }
deb=${debs[0]}
failed=0
fail() { echo "check-deb: $*" >&2; failed=1; }

[ "$(dpkg-deb -f "$deb" Package)" = veltrane ] || fail "Package is not veltrane"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6charts6 libsqlite3-0 libsodium23 \
  zlib1g fonts-noto-cjk; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/veltrane ./usr/share/applications/veltrane.desktop
  ./usr/share/veltrane/使用说明.txt ./usr/share/veltrane/123.ani ./usr/share/veltrane/installed)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/veltrane.png")
done
for f in "${expected[@]}"; do
  grep -Fxq -- "$f" <<<"$files" || fail "the package lacks $f"
done

# The package's files unpacked (not installed) into the build folder.
tree=$out/tree
dpkg-deb -x "$deb" "$tree"
# each icon is a PNG of its folder's size (the width and height in its header)
for size in 16 24 32 48 64 128 256; do
  icon=usr/share/icons/hicolor/${size}x${size}/apps/veltrane.png
  b=()
  if [ -f "$tree/$icon" ]; then
    read -r -a b <<<"$(od -An -tu1 -v -N24 "$tree/$icon" | tr '\n' ' ')"
  fi
  { [ ${#b[@]} -eq 24 ] && [ "${b[1]}${b[2]}${b[3]}" = 807871 ] &&
    [ $(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19])) = "$size" ] &&
    [ $(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23])) = "$size" ]; } ||
    fail "$icon is not a ${size}x${size} PNG"
done

entry=$(cat "$tree/usr/share/applications/veltrane.desktop" 2>/dev/null || true)
for line in 'Name=燃气收费管理' 'Exec=veltrane' 'Icon=veltrane' 'Categories=Office;Finance;' \
  'Type=Application'; do
  grep -Fxq -- "$line" <<<"$entry" || fail "the desktop entry lacks $line"
done
grep -q '^Comment=.*[^ -~]' <<<"$entry" || fail "the desktop entry has no Chinese Comment"
desktop-file-validate "$tree/usr/share/applications/veltrane.desktop" >&2 ||
  fail "the desktop entry is not a valid desktop entry"

[ $failed = 0 ] || exit 1
echo "check-deb: $(basename "$deb") holds the program, its desktop entry, icons and shared files"
