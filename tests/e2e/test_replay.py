"""The catalogue's sequences of a program's calls and a person's input (tests/sequences),
played on Win32 under Wine by the test-only program hellobutton_replay
(tests/programs/replay) and compared step by step with the headless back-end's record of
each, as are GENERATED sequences generated from a seed the run prints
(replaying.check_generated): after every step, what the system shows of the windows (title,
shown, enabled, client size) and of their child windows (class, text, rectangle, shown,
enabled, in the order the dialog manager tabs through them), which window is active and
which control has the focus, the open message and its owner; at the end, the exit code. A
person's clicks and keys are SendInput's; the end of the session is the pair of messages a
logoff sends, which ends the process at once, with 0. What the systems show differently is
left out by name alone (DIFFERENCES, and the README's list)."""

import unittest

import harness
import replaying
from e2ecase import E2ECase, setUpModule, tearDownModule  # noqa: F401

# Windows' differences from the headless record (tests/sequences/screen.cpp says why).
DIFFERENCES = ["message-disables-windows", "least-window-width", "disabled-window-holds-no-focus",
               "disabled-window-not-activated"]
# How many generated sequences a run of the suite plays (replaying.check_generated).
GENERATED = 30


class TheCatalogueOnWin32(E2ECase):

    def play(self, sequence):
        exe = replaying.program()
        for attempt in range(2):
            self.s.move_away()
            run = replaying.run([harness.WINE, exe, sequence, *DIFFERENCES], self.s.prefix.env(), cwd=exe.parent,
                                through_file=True)
            # Seldom, in a run of the whole suite, every Wine process of the module has
            # ended at once, without a word, until the server was started anew: a replay
            # that wrote nothing at all is played once more on a new server. One that fails
            # again is reported as it is.
            if attempt == 1 or run.exit_code == 0 or run.record.screens:
                return run
            harness.log(f"the replay ended with exit code {run.exit_code} before it wrote anything; "
                        "playing it again on a new Wine server")
            self.s.restart_server()
        return run

    def test_every_step_shows_what_the_headless_record_shows(self):
        self.s.set_ppi(replaying.PPI)
        replaying.check_catalogue(self, "Win32 under Wine", DIFFERENCES, self.play)

    def test_generated_sequences_show_what_the_headless_record_shows(self):
        self.s.set_ppi(replaying.PPI)
        replaying.check_generated(self, "Win32 under Wine", DIFFERENCES, self.play,
                                  replaying.generated_count(GENERATED))


if __name__ == "__main__":
    unittest.main()
