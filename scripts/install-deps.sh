#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Veltrane needs.
# Only what is missing is installed; safe to run again and again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  # cpack -G DEB: dpkg-shlibdeps finds the package's library dependencies
  dpkg-dev
  # scripts/check-deb.sh: desktop-file-validate checks the package's desktop entry
  desktop-file-utils
  qt6-base-dev qt6-translations-l10n libgl-dev
  # the consumption chart; Qt Charts needs the OpenGL module's CMake files too
  qt6-charts-dev libqt6opengl6-dev
  libsqlite3-dev libsodium-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fontconfig
  # the spreadsheet check opens the exports in a real spreadsheet program (headless)
  libreoffice-calc-nogui
  poppler-utils
  # scripts/fuzz.sh: libFuzzer targets built with clang
  clang libfuzzer-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
