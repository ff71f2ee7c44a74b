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

source scripts/packages.sh
hb_install_packages "${HB_RUN_PACKAGES[@]}"

cmake --preset windows
cmake --build --preset windows

exe=build/windows/hellobutton.exe
if [[ ! -f $exe ]]; then
  echo "run.sh: the build did not produce $exe" >&2
  exit 1
fi
export HB_WINEPREFIX="${HB_WINEPREFIX:-$PWD/build/windows/run/wineprefix}"
exec /usr/bin/python3 -B tests/e2e/harness.py show "$exe" --screenshots "$PWD/build/screenshots" --ppi "${HB_PPI:-96}"
