"""The end of the session ends the program in order. When a user logs off or shuts down,
Windows asks every top-level window whether the session may end (WM_QUERYENDSESSION),
then tells it that it ends (WM_ENDSESSION), and ends the process soon after; Wine's
`wineboot --end-session` sends the same two messages. The program closes its main window
as the close box would, with the message dismissed if it is open, frees its objects in the
toolkit's order and exits with 0, all before it answers: exit code 0, "end of session" in
the log and the toolkit's order of freeing, with the message open and without. A logoff
that another program cancels (the probe's `cancelsession`: the question, answered yes,
then WM_ENDSESSION with FALSE) leaves the window as it was and the program working."""

import subprocess
import tempfile
import unittest
from pathlib import Path

import harness
from e2ecase import FINALISATION, E2ECase, holds_for, setUpModule, tearDownModule  # noqa: F401


class EndOfSession(E2ECase):

    def launch_with_log(self, tmp):
        log = Path(tmp) / "debug.log"
        return self.launch(args=["--debug-log=Z:" + str(log).replace("/", "\\")]), log

    def test_the_session_end_finalises_in_order_and_exits_with_zero(self):
        self.s.set_ppi(96)
        for message_open in (False, True):
            with self.subTest(message_open=message_open), tempfile.TemporaryDirectory(prefix="hb-e2e-log-") as tmp:
                app, log = self.launch_with_log(tmp)
                if message_open:
                    self.open_message(app, "click")
                # Without --shutdown, which ends processes outright.
                subprocess.run([harness.WINE, "wineboot", "--end-session"], env=self.s.prefix.env(), timeout=60,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               check=True)
                self.assertEqual(app.exit_code(), 0, "exit code at the end of the session")
                lines = log.read_text().splitlines()
                self.assertIn("end of session: the session ends", lines)
                # Windows may end the process once WM_ENDSESSION returns, and an open message's
                # loop returns only after it: the program ends inside it. The main window
                # closes only when no message is open; with one open, the back-end's
                # finalisation takes both, the message with its owner.
                closes = ["end of session: the main form closes"] if not message_open else []
                self.assertEqual([line for line in lines if line.startswith("end of session: ")],
                                 ["end of session: the session ends", *closes], "the end of the session, in the log")
                self.assertEqual([line for line in lines if line.startswith("free ")], FINALISATION,
                                 "the order things were freed in")
                self.assertEqual(lines[-2:], FINALISATION[-2:], "the last lines of the log")

    def test_a_cancelled_end_changes_nothing(self):
        self.s.set_ppi(96)
        app = self.launch()
        before = self.state(app)
        self.assertEqual(self.s.probe.ask(f"cancelsession {app.main}"), {"may_end": True},
                         "the program holds nothing unsaved: it lets the session end")
        self.assertTrue(holds_for(lambda: app.proc.poll() is None, 0.7), "a cancelled end ended the program")
        self.wait_state(app, before, "the window after a cancelled end")
        msg = self.open_message(app, "click")
        self.dismiss_message(app, msg, "enter")
        self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
