"""The desktop itself may go away under the program (its X server, or in
test_wayland_display_lost its Wayland compositor, ends). GTK cannot go on then: the
program says what happened in one line on its standard error, naming the display, and
ends at once with exit code 217, as a start that finds no display does, without hanging
or crashing. Nothing can be freed through a display that is gone, so the diagnostic log
ends with that line instead of the usual finalisation. The display goes while the program
shows its message."""

import unittest

from e2ecase import E2ECase, setUpModule, tearDownModule  # noqa: F401
from harness import WAYLAND_DEBUG_LINE


class DisplayLostChecks:
    """The check, for a case class of either kind of session; `server` names the service
    of the test desktop that shows the program's windows."""

    server = None

    def test_the_program_says_so_and_ends(self):
        self.d.set_ppi(96)
        app = self.launch()
        self.open_message(app, "click")  # the desktop goes away with the message open
        name = self.display_name(app)
        victim = next(s for s in self.d.services if s.name == self.server)
        victim.stop()
        self.assert_exit(app, 217, f"the end of {self.server}")
        said = [line for line in app.stderr().splitlines() if not WAYLAND_DEBUG_LINE.match(line)]
        expected = f"lost the connection to the display {name}; the program ends"
        self.assertEqual(said, [expected], "what the program said on its standard error")
        self.assertEqual(app.debug_log()[-1:], [expected])


class DisplayLostOnX(DisplayLostChecks, E2ECase):
    server = "Xvfb"

    def display_name(self, app):
        return self.d.display


if __name__ == "__main__":
    unittest.main()
