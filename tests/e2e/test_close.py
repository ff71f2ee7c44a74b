"""Every way a person closes the main window ends the program with exit code 0, and the
diagnostic log asked for on the command line holds the program's whole life, with the
objects freed in the toolkit's order. The log is also named with a folder and a file beyond
ASCII ("José", Cyrillic and Chinese letters) and is found under exactly that name."""

import tempfile
import unittest
from pathlib import Path

from e2ecase import FINALISATION, INITIALISATION, E2ECase, setUpModule, tearDownModule, wait_for  # noqa: F401


class ClosingTheWindow(E2ECase):

    def close(self, app, how):
        s = self.s
        if how == "close box":
            s.click(*s.closebox(app.main))
        elif how == "system menu Close (alt+space, c)":
            s.key("alt+space")
            # The system menu is a popup menu window (#32768) of the program.
            wait_for("the system menu", lambda: [w for w in app.windows() if w["class"] == "#32768"])
            s.key("c")
        elif how == "WM_SYSCOMMAND SC_CLOSE":
            s.probe.ask(f"sysclose {app.main}")
        elif how == "alt+F4":
            s.key("alt+F4")
        elif how == "posted WM_CLOSE":
            s.probe.ask(f"close {app.main}")
        else:
            raise ValueError(how)

    def test_each_way_exits_with_zero(self):
        ways = ["close box", "system menu Close (alt+space, c)", "WM_SYSCOMMAND SC_CLOSE", "alt+F4",
                "posted WM_CLOSE"]
        for ppi in (96, 150):
            self.s.set_ppi(ppi)
            for how in ways:
                with self.subTest(ppi=ppi, how=how):
                    app = self.launch()
                    self.close(app, how)
                    self.assertEqual(app.exit_code(), 0, f"exit code after closing by {how}")

    def test_close_after_using_the_message(self):
        # The message leaves nothing behind that keeps the program alive; the log, a file
        # named on the command line, holds everything from the screen object's creation to
        # its release, with the objects freed in the toolkit's order.
        self.s.set_ppi(96)
        with tempfile.TemporaryDirectory(prefix="hb-e2e-log-") as tmp:
            log = Path(tmp) / "debug.log"
            app = self.launch(args=["--debug-log=Z:" + str(log).replace("/", "\\")])
            msg = self.open_message(app, "click")
            self.dismiss_message(app, msg, "enter")
            self.s.key("alt+F4")
            self.assertEqual(app.exit_code(), 0)
            self.assertTrue(log.is_file(), "the program wrote no log where the command line asked")
            lines = log.read_text().splitlines()
        self.assertEqual(lines[:len(INITIALISATION)], INITIALISATION, "the first lines of the log")
        self.assertEqual(lines[-1:], FINALISATION[-1:], "the last line of the log")
        self.assertEqual([line for line in lines if line.startswith("free ")], FINALISATION,
                         "the order things were freed in at shutdown")

    def test_log_file_named_beyond_ascii(self):
        # The name comes from the wide command line, so a folder and a file named in any
        # language are written exactly as named, not through the ANSI code page.
        self.s.set_ppi(96)
        with tempfile.TemporaryDirectory(prefix="hb-e2e-log-") as tmp:
            folder = Path(tmp) / "José"
            folder.mkdir()
            log = folder / "журнал-日志.log"
            app = self.launch(args=["--debug-log=Z:" + str(log).replace("/", "\\")])
            self.close_and_expect(app)
            self.assertEqual([p.name for p in folder.iterdir()], [log.name], "the log's name as written")
            self.assertEqual(log.read_text().splitlines()[-1:], FINALISATION[-1:])


if __name__ == "__main__":
    unittest.main()
