#!/bin/bash
# Plays sequences generated from consecutive seeds on one system for as long as asked, each
# compared step by step with the headless back-end's record, as the suites' replay modules
# do with a fixed number of them (tests/e2e/replaying.py, check_generated). It prints each
# seed as it plays it, and each difference cut down to its shortest sequence with a row
# ready for the catalogue; its exit code is 1 if it found any.
#
#   tests/e2e/replay_soak.sh x11|wayland|wine SECONDS [FIRST-SEED]
#
# It runs the programs the builds left: x11 and wayland the linux preset's
# (hellobutton_replay, sequence_tool), wine the windows preset's (hellobutton_replay,
# e2eprobe) with the native preset's sequence_tool. Run it at a low priority on a shared
# machine: nice -n 10 tests/e2e/replay_soak.sh wine 3600
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
usage() {
  echo "usage: $0 x11|wayland|wine SECONDS [FIRST-SEED]" >&2
  exit 2
}
[[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || usage
[[ $# -lt 3 || $3 =~ ^[0-9]+$ ]] || usage

case $1 in
  x11 | wayland)
    cd "$here/gtk"
    export HB_EXE=$root/build/linux/hellobutton
    export HB_REPLAY_EXE=$root/build/linux/hellobutton_replay
    export HB_SEQUENCE_TOOL=$root/build/linux/tests/sequences/sequence_tool
    if [[ $1 == x11 ]]; then
      case_name=test_replay.TheCatalogueOnX11
    else
      case_name=test_wayland_replay.TheCatalogueOnWayland
    fi
    ;;
  wine)
    cd "$here"
    export HB_REPLAY_EXE=$root/build/windows/hellobutton_replay.exe
    export HB_SEQUENCE_TOOL=$root/build/native/tests/sequences/sequence_tool
    case_name=test_replay.TheCatalogueOnWin32
    ;;
  *) usage ;;
esac
export HB_REPLAY_GENERATE_SECONDS=$2
if [[ $# -ge 3 ]]; then
  export HB_REPLAY_SEED=$3
fi
export PYTHONDONTWRITEBYTECODE=1
exec /usr/bin/python3 -m unittest -v "$case_name.test_generated_sequences_show_what_the_headless_record_shows"
