"""Every way a person closes the main window ends the program with exit code 0: the close
box, Alt+F4, the window menu's Close and a pager's close request (`wmctrl -c Form1`). The
diagnostic log holds the process's whole life, from "create screen object" to "free
screen object", with the objects freed in the toolkit's order."""

import unittest

from e2ecase import E2ECase, setUpModule, tearDownModule, wait_for  # noqa: F401


class ClosingTheWindow(E2ECase):

    def close(self, app, how, shot):
        """Closes the window one way, with a screenshot of the moment before."""
        d = self.d
        d.move_away()
        if how != "window menu Close (alt+space, c)":
            d.screenshot(shot, (0, 0, 600, 500))
        if how == "close box":
            d.click(*d.close_box(app.main_window()))
        elif how == "alt+F4":
            d.key("alt+F4")
        elif how == "window menu Close (alt+space, c)":
            before = d.x.shown_toplevels()
            d.key("alt+space")
            wait_for("the window manager's window menu", lambda: d.x.shown_toplevels() - before)
            d.screenshot(shot, (0, 0, 600, 500))
            d.key("c")
        elif how == "a pager's close request (wmctrl -c Form1)":
            d.wmctrl_close_title("Form1")
        else:
            raise ValueError(how)

    def test_each_way_exits_with_zero(self):
        ways = ["close box", "alt+F4", "window menu Close (alt+space, c)",
                "a pager's close request (wmctrl -c Form1)"]
        for ppi in (96, 150):
            self.d.set_ppi(ppi)
            for n, how in enumerate(ways):
                with self.subTest(ppi=ppi, how=how):
                    app = self.launch()
                    self.close(app, how, f"close-{ppi}-{n}.png")
                    self.assert_exit(app, 0, f"closing by {how}")
                    self.assert_finalised(app)

    def test_close_after_using_the_message(self):
        # The message leaves nothing behind that keeps the program alive.
        self.d.set_ppi(96)
        app = self.launch()
        msg = self.open_message(app, "click")
        self.dismiss_message(app, msg, "enter")
        self.wait_button_focused(app, "the focus back on the button")
        self.close(app, "alt+F4", "close-after-message.png")
        self.assert_exit(app, 0, "closing by alt+F4 after the message")
        self.assert_finalised(app)


if __name__ == "__main__":
    unittest.main()
