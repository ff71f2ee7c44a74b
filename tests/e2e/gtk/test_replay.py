"""The catalogue's sequences of a program's calls and a person's input (tests/sequences),
played on GTK under X11 with openbox by the test-only program hellobutton_replay
(tests/programs/replay) and compared step by step with the headless back-end's record of
each, as are GENERATED sequences generated from a seed the run prints
(replaying.check_generated): after every step, what GTK shows of the windows (title, shown,
enabled, client size) and of their controls (kind, caption, rectangle, shown, enabled, in
the order Tab takes them), which window is active and which of its controls has the focus,
the open message and the window it stands over; at the end, the exit code. A person's clicks
and keys are GDK events on GDK's own queue, after the window manager has activated the
window, as a task bar asks it to. What the systems show differently is left out by name
alone (DIFFERENCES, and the README's list)."""

import unittest

import harness
import replaying
from e2ecase import PROGRAM_ENV

# X11's differences from the headless record (tests/sequences/screen.cpp says why).
DIFFERENCES = ["held-window-activates", "least-control-size", "disabled-window-holds-no-focus",
               "underscore-access-key-unmarked"]
# How many generated sequences a run of the suite plays (replaying.check_generated).
GENERATED = 40

_desktop = None


def setUpModule():
    global _desktop
    _desktop = harness.Desktop(accessibility=False)
    _desktop.start(replaying.PPI)


def tearDownModule():
    global _desktop
    if _desktop:
        _desktop.close()
        _desktop = None


class TheCatalogueOnX11(unittest.TestCase):
    maxDiff = None

    def play(self, sequence):
        # The pointer away from every window, so that no real crossing reaches them.
        _desktop.move_away()
        env = _desktop.program_env({**PROGRAM_ENV, "NO_AT_BRIDGE": "1"})
        run = replaying.run([replaying.program(), sequence, *DIFFERENCES], env)
        warnings = [line for line in run.errors.splitlines() if harness.WARNING_LINE.search(line)]
        self.assertEqual(warnings, [], f"{sequence}: the replay printed warnings on its standard error")
        return run

    def test_every_step_shows_what_the_headless_record_shows(self):
        replaying.check_catalogue(self, "GTK on X11", DIFFERENCES, self.play)

    def test_generated_sequences_show_what_the_headless_record_shows(self):
        replaying.check_generated(self, "GTK on X11", DIFFERENCES, self.play, replaying.generated_count(GENERATED))


if __name__ == "__main__":
    unittest.main()
