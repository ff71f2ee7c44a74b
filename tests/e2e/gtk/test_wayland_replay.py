"""The catalogue's sequences (tests/sequences), and generated ones, in the desktop's Wayland
session: as test_replay.py, with hellobutton_replay on GTK's Wayland back-end in weston. No
Wayland client may activate a window, so where a person would first bring a window forward,
the replay asks this test (a line "@activate X Y WIDTH TITLE" on its output) to click the
window's title bar with a real click through weston, at a point no other window covers, and
goes on once told it is done. What the systems show differently is left out by name alone
(DIFFERENCES, and the README's list)."""

import time
import unittest

import harness
import replaying
from e2ecase import PROGRAM_ENV
from harness import HarnessError

# The Wayland session's differences from the headless record (tests/sequences/screen.cpp).
DIFFERENCES = ["held-window-activates", "compositor-picks-active-window", "least-window-width",
               "least-control-size", "disabled-window-holds-no-focus", "underscore-access-key-unmarked"]
# The catalogue's sequences that ask of the system what no Wayland client can do.
LEFT_OUT = {"show_again_brings_forward": "no Wayland client may bring its window forward (weston 10 has no "
                                         "activation protocol): the window active before stays active"}
# How many generated sequences a run of the suite plays (replaying.check_generated).
GENERATED = 40

# How far from the right end of the title bar GTK's close button reaches, at the most, in
# the replay's 144 pixels per inch.
CLOSE_BUTTON = 64

_desktop = None


def setUpModule():
    global _desktop
    _desktop = harness.WaylandDesktop()
    _desktop.start(replaying.PPI)


def tearDownModule():
    global _desktop
    if _desktop:
        _desktop.close()
        _desktop = None


# The windows a replay asked to bring forward whose title bar others covered all along.
_covered = []
# Two clicks on a title bar within GTK's double-click time (400 ms) would maximise the
# window, as a person's double click does: a title bar is clicked at least this long after
# the last one.
TITLE_CLICK_GAP = 0.6
_last_title_click = [0.0]


def click_title_bar(pid, kind, words):
    """Clicks the title bar of the replay's window where no window above it covers it: the
    compositor's windows come topmost first."""
    if kind != "activate":
        raise HarnessError(f"the replay asked for {kind!r}, which this test does not know")
    x, y, width, title = words.split(" ", 3)
    x, y, width = int(x), int(y), int(width)
    windows = _desktop.compositor.windows()
    place = next((i for i, w in enumerate(windows) if w["pid"] == pid and w["title"] == title), None)
    if place is None:
        raise HarnessError(f"the replay asked to activate {title!r}, which weston does not show: {windows}")
    left, top, _, _ = windows[place]["rect"]
    above = [w["rect"] for w in windows[:place]]
    # Never on the close button at the right end of the title bar, which a click there would
    # press: a sequence found it, ending the program where the window was half covered.
    for dx in sorted(range(0, width - CLOSE_BUTTON, 8), key=lambda dx: abs(dx - width // 2)):
        px, py = left + x + dx, top + y
        if not any(ax <= px < ax + aw and ay <= py < ay + ah for ax, ay, aw, ah in above):
            time.sleep(max(0.0, _last_title_click[0] + TITLE_CLICK_GAP - time.monotonic()))
            _desktop.click(px, py)
            _last_title_click[0] = time.monotonic()
            _desktop.move_away()
            return
    # Covered all along, as a person would find it: nothing to click. Where weston happened
    # to put the windows decides this, not the program: a generated sequence is then not
    # compared (TheCatalogueOnWayland.play).
    _covered.append(title)


class TheCatalogueOnWayland(unittest.TestCase):
    maxDiff = None

    def play(self, sequence):
        _desktop.move_away()
        env = _desktop.wayland_env({**PROGRAM_ENV, "NO_AT_BRIDGE": "1", "HB_REPLAY_ACTIVATION": "ask"})
        _covered.clear()
        run = replaying.run([replaying.program(), sequence, *DIFFERENCES], env, answer=click_title_bar)
        if _covered and sequence.startswith("steps="):
            raise replaying.NotPlayableHere(f"the title bar of {_covered[0]!r} was covered all along")
        warnings = [line for line in run.errors.splitlines() if harness.WARNING_LINE.search(line)]
        self.assertEqual(warnings, [], f"{sequence}: the replay printed warnings on its standard error")
        return run

    def test_every_step_shows_what_the_headless_record_shows(self):
        replaying.check_catalogue(self, "GTK on Wayland", DIFFERENCES, self.play, LEFT_OUT)

    def test_generated_sequences_show_what_the_headless_record_shows(self):
        replaying.check_generated(self, "GTK on Wayland", DIFFERENCES, self.play,
                                  replaying.generated_count(GENERATED))


if __name__ == "__main__":
    unittest.main()
