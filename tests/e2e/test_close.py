"""Every way a person closes the main window ends the program with exit code 0."""

import unittest

from e2ecase import E2ECase, setUpModule, tearDownModule, wait_for  # noqa: F401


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
        # The message leaves nothing behind that keeps the program alive.
        self.s.set_ppi(96)
        app = self.launch()
        msg = self.open_message(app, "click")
        self.dismiss_message(app, msg, "enter")
        self.s.key("alt+F4")
        self.assertEqual(app.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
