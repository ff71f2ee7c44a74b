"""The main window, its icon and its message at every supported screen resolution."""

import unittest

from e2ecase import (BUTTON_TEXT, LAYOUT, RESOLUTIONS, E2ECase, find_all, holds_for,  # noqa: F401
                     setUpModule, tearDownModule, title_for)

# Every size of the program's icon group, as the window manager and task switchers
# find them in _NET_WM_ICON; GTK's generic icon alone would be 48 pixels only.
ICON_SIZES = {16, 32, 48, 64, 96, 128, 256}


def shot_name(kind, ppi, scale):
    return f"{kind}-{ppi}{'-scale2' if scale == 2 else ''}.png"


class WindowAtEachResolution(E2ECase):

    def test_layout_and_focus(self):
        for ppi, scale in RESOLUTIONS:
            with self.subTest(ppi=ppi, scale=scale):
                self.d.set_ppi(ppi)
                app = self.launch(scale=scale)
                (cw, ch), button_rect = LAYOUT[ppi]
                w = app.main_window()
                self.assertEqual(w["title"], "Form1")
                self.assertEqual(w["frame"][:2], (0, 0), "the frame's top-left corner")
                self.assertEqual(w["client"][2:], (cw * scale, ch * scale), "client size in device pixels")
                self.assertEqual(self.d.x.active(), w["id"], "the window is active when it shows")
                tree = app.tree()
                frame = self.the_frame(tree)
                self.assertIn("active", frame["states"])
                button = self.the_button(tree)
                self.assertEqual(button["name"], BUTTON_TEXT)
                self.assertEqual(button["window"], button_rect, "button rectangle in client coordinates")
                self.assertTrue({"showing", "sensitive", "focusable"} <= button["states"], button["states"])
                self.assertIn("focused", button["states"], "the button has the keyboard focus when the window shows")
                self.d.move_away()
                self.d.screenshot(shot_name("window", ppi, scale), w["frame"])
                self.assert_label_drawn(w, button_rect, scale)
                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window")

    def assert_label_drawn(self, window, rect, scale):
        """The middle of the button shows dark text on its light face."""
        x, y, w, h = rect
        cx, cy = window["client"][:2]
        inner = (cx + (x + w // 4) * scale, cy + (y + h // 4) * scale, w // 2 * scale, h // 2 * scale)
        pixels = list(self.d.pixels(inner).getdata())
        dark = sum(1 for r, g, b in pixels if r + g + b < 3 * 110)
        self.assertGreater(dark, len(pixels) // 50, f"no label drawn on the button ({dark} dark pixels)")

    def test_press_and_dismiss(self):
        # Every way to press the button meets every way to close the message across the
        # resolutions; the window must come back exactly as it was.
        ways = [("click", "ok-click"), ("space", "enter"), ("enter", "escape"), ("tab-space", "close-box"),
                ("click", "wm-close")]
        for ppi, scale in RESOLUTIONS:
            self.d.set_ppi(ppi)
            app = self.launch(scale=scale)
            before = self.state(app)
            for n, (press, dismiss) in enumerate(ways):
                with self.subTest(ppi=ppi, scale=scale, press=press, dismiss=dismiss):
                    self.clear_messages(app)
                    msg = self.open_message(app, press)
                    self.check_message(app, msg, title_for(app.exe))
                    if n == 0:
                        self.d.move_away()
                        self.d.screenshot(shot_name("message", ppi, scale), msg[0]["frame"])
                    self.dismiss_message(app, msg, dismiss)
                    self.wait_state(app, before, f"the window after pressing by {press} and dismissing by {dismiss}")
            self.clear_messages(app)
            self.d.wm_close(app.main)
            self.assert_exit(app, 0, "closing the window")

    def test_window_is_modal_while_the_message_is_open(self):
        for ppi in (96, 180):
            with self.subTest(ppi=ppi):
                self.d.set_ppi(ppi)
                app = self.launch()
                before = self.state(app)
                window, alert = self.open_message(app, "click")
                # Out of the way, so that the button can be clicked: GTK centres the
                # message on the window, over the button.
                self.d.move(window["id"], 700, 600)
                self.click_button(app)
                self.assertTrue(holds_for(lambda: len(app.dialogs()) == 1, 0.7),
                                f"a click on the window under the message opened another: {app.windows()}")
                self.assertEqual(len(find_all(app.tree(), "alert")), 1, "messages in the accessibility tree")
                # The window's close box takes no input either while the message is open.
                self.d.wm_close(app.main)
                self.assertTrue(holds_for(lambda: app.running() and len(app.dialogs()) == 1, 0.7),
                                "closing the window under the message took effect")
                msg = self.wait_message(app, "the message, still open")
                self.dismiss_message(app, msg, "enter")
                self.assertTrue(holds_for(lambda: not app.dialogs(), 0.5), "a second message showed up late")
                self.wait_state(app, before, "the window after the message")
                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window")

    def test_window_shows_every_size_of_the_icon(self):
        for ppi in (96, 180):
            with self.subTest(ppi=ppi):
                self.d.set_ppi(ppi)
                app = self.launch()
                sizes = self.d.x.icon_sizes(app.main)
                self.assertTrue(all(w == h for w, h in sizes), f"icons that are not square: {sizes}")
                self.assertEqual(sorted(w for w, _ in sizes), sorted(ICON_SIZES), "the icon sizes in _NET_WM_ICON")
                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main()
