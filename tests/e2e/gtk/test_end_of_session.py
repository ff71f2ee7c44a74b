"""Every way a session ends the program ends it in order: SIGTERM (a session manager at
logout, systemd --user, kill), SIGHUP (the terminal that started it closes) and SIGINT
(Ctrl+C there) close the main window as its close box does, with the message dismissed if
it is open, and the program frees its objects in the toolkit's order and exits with 0
("end of session: SIGTERM", and so on, in its log; with the message open, "end of session:
a dialog has closed" comes before "end of session: the main form closes"). A signal its parent left ignored stays
ignored, and a second SIGTERM while it ends changes nothing. The same checks run in the
Wayland session (test_wayland_end_of_session).

The program starts with the default dispositions (`env --default-signal=INT,HUP,TERM`), as
from an interactive shell, since a script's background job starts with SIGINT ignored;
started with SIGINT and SIGHUP ignored (`env --ignore-signal`), it keeps running when they
come."""

import os
import signal
import unittest

from e2ecase import E2ECase, holds_for, setUpModule, tearDownModule  # noqa: F401

SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
# A background job of a script starts with SIGINT ignored: the program starts as from an
# interactive shell here, with the default dispositions, unless a test says otherwise.
DEFAULT_SIGNALS = ("env", "--default-signal=INT,HUP,TERM")


class EndOfSessionChecks:
    """The checks, for a case class of either kind of session."""

    def end_by_signal(self, sig, message_open):
        app = self.launch(wrapper=DEFAULT_SIGNALS)
        if message_open:
            self.open_message(app, "click")
        os.kill(app.pid, sig)
        self.assert_exit(app, 0, f"{sig.name} {'with' if message_open else 'without'} the message open")
        log = app.debug_log()
        # The open message closes first, then the main form, then everything is freed.
        steps = [f"end of session: {sig.name}", *(["end of session: a dialog has closed"] if message_open else []),
                 "end of session: the main form closes", "free application object"]
        self.assertEqual([line for line in log if line in steps], steps, "the order of the end, in the log")
        self.assert_finalised(app)

    def test_each_signal_ends_the_program_in_order(self):
        self.d.set_ppi(96)
        for sig in SIGNALS:
            for message_open in (False, True):
                with self.subTest(signal=sig.name, message_open=message_open):
                    self.end_by_signal(sig, message_open)

    def test_a_signal_ignored_at_start_stays_ignored(self):
        # As with nohup, or a script's background job: the program keeps the disposition.
        self.d.set_ppi(96)
        app = self.launch(wrapper=("env", "--default-signal=TERM", "--ignore-signal=INT,HUP"))
        os.kill(app.pid, signal.SIGINT)
        os.kill(app.pid, signal.SIGHUP)
        self.assertTrue(holds_for(app.running, 0.7), "an ignored signal ended the program")
        self.assertNotIn("end of session", " ".join(app.debug_log()))
        os.kill(app.pid, signal.SIGTERM)
        self.assert_exit(app, 0, "SIGTERM after the ignored signals")
        self.assert_finalised(app)

    def test_a_second_sigterm_while_ending_changes_nothing(self):
        self.d.set_ppi(96)
        app = self.launch(wrapper=DEFAULT_SIGNALS)
        self.open_message(app, "click")
        os.kill(app.pid, signal.SIGTERM)
        os.kill(app.pid, signal.SIGTERM)
        self.assert_exit(app, 0, "two SIGTERMs")
        self.assert_finalised(app)


class EndOfSessionOnX(EndOfSessionChecks, E2ECase):
    pass


if __name__ == "__main__":
    unittest.main()
