"""The main window and its message in a Wayland session, at each text scaling: the program
on GTK's Wayland back-end with no X display to fall back on, driven with real keys and
clicks through the compositor, read through its scene graph and the accessibility tree.

At text scalings 1, 1.25, 1.5, 1.5625 and 1.875 (96 to 180 pixels per inch): that it runs
on the Wayland back-end (its log says "display GdkWaylandDisplay") at the resolution the
scaling gives; the title (in the compositor and in the title bar GTK draws), the app id,
the active window, the client size and the button's rectangle in it from the same LAYOUT
table as on X, the focused button and its drawn label; every way to press the button
(click, Space, Enter, Tab then Space) with every way a person can close the message there
(a click on OK, Enter, Escape, Space on the focused OK, OK's accessibility action), the
message's title, text, single default OK, its parent and modality. A click on the
window's button and on its close button (clicked, or pressed through its accessibility
action) while the message is open change nothing."""

import unittest

from e2ecase import (BUTTON_TEXT, LAYOUT, PPIS, WaylandCase, find_all, holds_for,  # noqa: F401
                     set_up_wayland_module as setUpModule, tearDownModule)

APP_ID = "org.example.HelloButton"


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class WaylandWindowAtEachScaling(WaylandCase):

    def assert_on_wayland(self, app, ppi):
        """The program ran on GTK's Wayland back-end, with no X display in its environment,
        and read the resolution from the text scaling."""
        with open(f"/proc/{app.pid}/environ", "rb") as f:
            names = {entry.split(b"=", 1)[0].decode() for entry in f.read().split(b"\0") if entry}
        self.assertEqual(sorted(n for n in names if n.endswith("DISPLAY")), ["WAYLAND_DISPLAY"],
                         "the displays in the program's environment")
        log = app.debug_log()
        self.assertIn("display GdkWaylandDisplay", log, "the display GTK opened")
        self.assertIn(f"desktop resolution {ppi}", log, f"the resolution at text scaling {ppi / 96}")

    def assert_label_drawn(self, window, rect):
        """The middle of the button shows dark text on its light face."""
        x, y, w, h = rect
        sx, sy = window["rect"][:2]
        pixels = list(self.d.pixels((sx + x + w // 4, sy + y + h // 4, w // 2, h // 2)).getdata())
        dark = sum(1 for r, g, b in pixels if r + g + b < 3 * 110)
        self.assertGreater(dark, len(pixels) // 50, f"no label drawn on the button ({dark} dark pixels)")

    def test_layout_and_focus(self):
        for ppi in PPIS:
            with self.subTest(ppi=ppi, text_scaling=ppi / 96):
                self.d.set_ppi(ppi)
                app = self.launch()
                self.assert_on_wayland(app, ppi)
                window = app.main_window()
                self.assertEqual((window["title"], window["app_id"]), ("Form1", APP_ID), "title and app id")
                tree = app.tree()
                frame = self.the_frame(tree)
                self.assertIn("active", frame["states"], "the window is active when it shows")
                # GTK draws the title bar: the title is shown in it, beside the close button.
                self.assertEqual([n["name"] for n in find_all(frame, "label", showing=True)], ["Form1"],
                                 "the title drawn in the window's title bar")
                self.close_button(tree)
                self.assertEqual(self.content(tree), LAYOUT[ppi], "client size and the button's rectangle in it")
                button = self.the_button(tree)
                self.assertEqual(button["name"], BUTTON_TEXT)
                self.assertTrue({"showing", "sensitive", "focusable"} <= button["states"], button["states"])
                self.assertIn("focused", button["states"], "the button has the keyboard focus when the window shows")
                self.d.move_away()
                self.d.screenshot(f"wayland-window-{ppi}.png", window["rect"])
                self.assert_label_drawn(window, button["window"])
                self.close_window(app, "close-button")
                self.assert_exit(app, 0, "closing the window by its close button")

    def test_press_and_dismiss(self):
        # Every way to press the button meets every way to close the message there is on
        # Wayland (the message has no close button, and there is no window manager to ask)
        # across the text scalings; the window must come back exactly as it was.
        ways = [("click", "ok-click"), ("space", "enter"), ("enter", "escape"), ("tab-space", "space"),
                ("click", "ok-action")]
        for ppi in PPIS:
            self.d.set_ppi(ppi)
            app = self.launch()
            with self.subTest(ppi=ppi):
                self.press_and_dismiss(app, ways, f"wayland-message-{ppi}.png")
            self.close_window(app, "close-button")
            self.assert_exit(app, 0, "closing the window")

    def test_window_is_modal_while_the_message_is_open(self):
        for ppi in (96, 180):
            with self.subTest(ppi=ppi):
                self.d.set_ppi(ppi)
                app = self.launch()
                before = self.state(app)
                window, alert = self.open_message(app, "click")
                # The compositor puts the message where it likes, maybe over the button:
                # moved off the window, so that its button and close button can be clicked.
                main = app.main_window()
                if overlaps(window["rect"], main["rect"]):
                    x, y, w, h = main["rect"]
                    below = y + h + 10
                    dy = below - window["rect"][1] if below + window["rect"][3] <= self.d.compositor.size[1] \
                        else y - 10 - window["rect"][3] - window["rect"][1]
                    window = self.d.move_window(window, 0, dy)
                    self.assertFalse(overlaps(window["rect"], main["rect"]), f"the message still covers {main}")
                self.click_button(app)
                self.assertTrue(holds_for(lambda: len(app.dialogs()) == 1, 0.7),
                                f"a click on the window under the message opened another: {app.windows()}")
                self.assertEqual(len(find_all(app.tree(), "alert")), 1, "messages in the accessibility tree")
                # The window's own close button takes no click either while the message is
                # open (GTK's grab keeps it from the button), nor its action in the
                # accessibility tree, which goes round the grab (the program refuses it).
                for how in ("close-button", "close-action"):
                    self.close_window(app, how)
                    self.assertTrue(holds_for(lambda: app.running() and len(app.dialogs()) == 1
                                              and app.main_window(), 0.7),
                                    f"closing the window under the message by its {how} took effect")
                # Keys still reach the message after those clicks on the window under it.
                msg = self.wait_message(app, "the message, still open")
                self.dismiss_message(app, msg, "enter")
                self.assertTrue(holds_for(lambda: not app.dialogs(), 0.5), "a second message showed up late")
                self.wait_state(app, before, "the window after the message")
                self.close_window(app, "close-button")
                self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main()
