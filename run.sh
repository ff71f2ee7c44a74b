#!/usr/bin/env bash
# Installs what is missing (Debian, as root), builds the program and shows it working.
#
#   ./run.sh          the Windows executable under Wine: starts build/windows/hellobutton.exe
#                     on $DISPLAY (or on a private Xvfb when there is none), saves
#                     screenshots of the window and of its message to build/screenshots/,
#                     dismisses the message, closes the program and prints the screenshot
#                     paths and its exit code.
#   ./run.sh --linux  the native Linux program on GTK 3: starts build/linux/hellobutton in
#                     the session you are in, Wayland ($WAYLAND_DISPLAY) or X ($DISPLAY), for
#                     you to use and prints its exit code when you close it; outside any
#                     session, shows it on a private desktop (Xvfb with openbox),
#                     saves build/screenshots/linux-window.png and linux-message.png,
#                     dismisses the message, closes the window and prints the paths and the
#                     exit code.
#
# Environment: HB_PPI (default 96) screen resolution of a private display;
#              HB_WINEPREFIX (default build/windows/run/wineprefix).
set -euo pipefail

cd "$(dirname "$(readlink -f "$0")")"

case "${1:-}" in
  "") target=windows ;;
  --linux) target=linux ;;
  *)
    echo "usage: $0 [--linux]" >&2
    exit 2
    ;;
esac

source scripts/packages.sh

if [[ $target == linux ]]; then
  hb_install_packages "${HB_LINUX_RUN_PACKAGES[@]}"
  cmake --preset linux
  # The program alone: the preset's tests and test-only programs are test.sh's.
  cmake --build --preset linux --target hellobutton
  exe=build/linux/hellobutton
  if [[ ! -x $exe ]]; then
    echo "run.sh: the build did not produce $exe" >&2
    exit 1
  fi
  exec /usr/bin/python3 -B tests/e2e/gtk/harness.py show "$exe" --screenshots "$PWD/build/screenshots" \
    --ppi "${HB_PPI:-96}"
fi

hb_install_packages "${HB_RUN_PACKAGES[@]}"

cmake --preset windows
# The program and the probe that reads its windows under Wine; the rest is test.sh's.
cmake --build --preset windows --target hellobutton e2eprobe

exe=build/windows/hellobutton.exe
if [[ ! -f $exe ]]; then
  echo "run.sh: the build did not produce $exe" >&2
  exit 1
fi
export HB_WINEPREFIX="${HB_WINEPREFIX:-$PWD/build/windows/run/wineprefix}"
exec /usr/bin/python3 -B tests/e2e/harness.py show "$exe" --screenshots "$PWD/build/screenshots" --ppi "${HB_PPI:-96}"
