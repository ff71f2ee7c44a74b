"""Ending the program in a Wayland session: the window's own close button (GTK draws the
window's decorations there), clicked or pressed through its accessibility action, ends it
with exit code 0 and the toolkit's order of freeing, also after the message; and the build
without the stored description shows its error box (kind, title, text, OK and Abort) and
ends with exit code 217 after either answer."""

import unittest

from e2ecase import (WaylandCase, find_all, nores_program,  # noqa: F401
                     set_up_wayland_module as setUpModule, tearDownModule, title_for)
from test_error_box import ERROR_TEXT, FINALISATION as NORES_FINALISATION


class ClosingTheWaylandWindow(WaylandCase):

    def test_each_way_exits_with_zero(self):
        # A person clicks the close button; a screen reader presses it through its action.
        for ppi in (96, 150):
            self.d.set_ppi(ppi)
            for how in ("close-button", "close-action"):
                with self.subTest(ppi=ppi, how=how):
                    app = self.launch()
                    self.d.move_away()
                    self.d.screenshot(f"wayland-close-{ppi}-{how}.png", app.main_window()["rect"])
                    self.close_window(app, how)
                    self.assert_exit(app, 0, f"closing by the {how}")
                    self.assert_finalised(app)

    def test_close_after_using_the_message(self):
        # The message leaves nothing behind that keeps the program alive.
        self.d.set_ppi(96)
        app = self.launch()
        msg = self.open_message(app, "click")
        self.dismiss_message(app, msg, "escape")
        self.wait_button_focused(app, "the focus back on the button")
        self.close_window(app, "close-button")
        self.assert_exit(app, 0, "closing by the close button after the message")
        self.assert_finalised(app)


class WaylandErrorBoxWithoutStoredDescription(WaylandCase):

    def open_error_box(self):
        exe = nores_program()
        app = self.launch(exe, main=lambda w: True, what=f"the error box of {exe.name}")
        window = app.main_window()
        tree, alerts = app.wait_tree("the error box in the accessibility tree",
                                     lambda t: [a for a in find_all(t, "alert")
                                                if len(find_all(a, "push button", showing=True)) == 2])
        return app, window, alerts[0]

    def test_error_box_and_each_answer(self):
        self.d.set_ppi(96)
        for answer in ("OK", "Abort"):
            with self.subTest(answer=answer):
                app, window, alert = self.open_error_box()
                title = title_for(app.exe)
                self.assertIn("display GdkWaylandDisplay", app.debug_log(), "the display GTK opened")
                self.assertEqual(window["title"], title, "the error box's title")
                self.assertEqual(len(app.windows()), 1, f"a window showed besides the error box: {app.windows()}")
                self.assertEqual(find_all(app.tree(), "frame"), [], "a window showed besides the error box")
                self.assertEqual(alert["name"], "Error", "the kind of the box")
                self.assertIn("modal", alert["states"])
                texts = [n["name"] for n in find_all(alert, "label", showing=True) if n["name"]]
                # The box draws its title itself, as every message does on Wayland.
                self.assertEqual(texts, [title, ERROR_TEXT], "the title and the error text")
                buttons = find_all(alert, "push button", showing=True)
                self.assertEqual(sorted(b["name"] for b in buttons), ["Abort", "OK"])
                self.d.move_away()
                self.d.screenshot(f"wayland-error-box-{answer}.png", window["rect"])
                button = find_all(alert, "push button", answer, showing=True)[0]
                self.d.click(*app.to_screen(window, button["window"]))
                self.assert_exit(app, 217, f"answering {answer}")
                self.assertIn(f"unhandled error: {answer}", app.debug_log(), "the answer the program saw")
                self.assert_finalised(app, NORES_FINALISATION)


if __name__ == "__main__":
    unittest.main()
