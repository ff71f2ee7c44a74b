#!/usr/bin/env bash
# Installs what is missing (Debian, as root), builds the Windows executable,
# and shows it working under Wine: starts build/windows/hellobutton.exe on
# $DISPLAY (or on a private Xvfb when there is none), saves screenshots of the
# window and of its message to build/screenshots/, dismisses the message,
# closes the program and prints the screenshot paths and its exit code.
#
# Environment: HB_PPI (default 96) screen resolution to run at;
#              HB_WINEPREFIX (default build/windows/run/wineprefix).
set -euo pipefail

cd "$(dirname "$(readlink -f "$0")")"

packages=(
  cmake make python3
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 xvfb xdotool x11-utils imagemagick
  fonts-wine fonts-dejavu-core python3-pefile icoutils
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "run.sh: missing packages: ${missing[*]}; run as root to install them" >&2
    exit 1
  fi
  echo "run.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset windows
cmake --build --preset windows

exe=build/windows/hellobutton.exe
if [[ ! -f $exe ]]; then
  echo "run.sh: the build did not produce $exe" >&2
  exit 1
fi
export HB_WINEPREFIX="${HB_WINEPREFIX:-$PWD/build/windows/run/wineprefix}"
exec /usr/bin/python3 -B tests/e2e/harness.py show "$exe" --screenshots "$PWD/build/screenshots" --ppi "${HB_PPI:-96}"
