#!/usr/bin/env bash
# Makes the pictures of the program in docs/ that the README shows: the window of the
# Windows executable under Wine and of the Linux program on GTK 3 (openbox's frame), each at
# 120 pixels per inch, the resolution the form is designed at, as a person first sees it:
# with its frame, the title bar active, the focus on the button and the pointer elsewhere,
# on a private desktop (tests/e2e/desktop.py), saved without loss (with a palette where
# the picture has 256 colours or fewer). The Linux program also with its message, on a
# desktop whose settings portal prefers light and on one that prefers dark. (Under Wine a
# dark choice changes nothing on the screen: Wine draws no title bars of its own.) Builds
# what it shows first. Run it after a change to what the window shows, as an ordinary user
# once the packages are installed.
#
# Usage: scripts/docs_pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target hellobutton e2eprobe
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target hellobutton
/usr/bin/python3 tests/e2e/harness.py picture build/windows/hellobutton.exe docs/window-120.png --ppi 120
/usr/bin/python3 tests/e2e/gtk/harness.py picture build/linux/hellobutton docs/linux-window-120.png --ppi 120
# The light window on a desktop that prefers light is the one above, byte for byte: it goes
# to the build folder, and only its message to docs/.
/usr/bin/python3 tests/e2e/gtk/harness.py picture build/linux/hellobutton build/linux/linux-window-light-120.png \
  --ppi 120 --color-scheme prefer-light --message docs/linux-message-light-120.png
/usr/bin/python3 tests/e2e/gtk/harness.py picture build/linux/hellobutton docs/linux-window-dark-120.png \
  --ppi 120 --color-scheme prefer-dark --message docs/linux-message-dark-120.png
