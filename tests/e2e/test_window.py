"""The main window and its message at every supported screen resolution."""

import unittest

from e2ecase import (BUTTON_TEXT, LAYOUT, PPIS, WS_TABSTOP, E2ECase, holds_for, program,  # noqa: F401
                     setUpModule, tearDownModule, title_for)


class WindowAtEachResolution(E2ECase):

    def test_layout_font_and_focus(self):
        for ppi in PPIS:
            with self.subTest(ppi=ppi):
                self.s.set_ppi(ppi)
                font = self.s.probe.ask("dpi")["message_font"]
                app = self.launch()
                w = app.main_window(fonts=True)
                (cw, ch), (bl, bt, bw, bh) = LAYOUT[ppi]
                self.assertEqual(w["title"], "Form1")
                self.assertEqual(w["rect"][:2], [0, 0], "outer top-left corner")
                l, t, r, b = w["client"]
                self.assertEqual((r - l, b - t), (cw, ch), "client size")
                button = self.the_button(w)
                self.assertEqual(button["text"], BUTTON_TEXT)
                x, y, rx, by = button["rect_in_parent"]
                self.assertEqual((x, y, rx - x, by - y), (bl, bt, bw, bh), "button rect in client coordinates")
                self.assertTrue(button["visible"] and button["enabled"])
                self.assertTrue(button["style"] & WS_TABSTOP, "the button is a tab stop")
                self.assertTrue(button["focused"], "the button has the keyboard focus when the window shows")
                self.assertTrue(w["active"], "the window is active when it shows")
                f = button["font"]
                self.assertTrue(f["answered"], f"cannot read the button's font: {f}")
                self.assertFalse(f["system_font"], "the button draws with the System font")
                self.assertEqual((f["face"], f["height"]), (font["face"], font["height"]),
                                 "the button uses the message font of the non-client metrics")
                self.s.move_away()
                app.sync()
                self.s.screenshot(f"window-{ppi}.png", w["rect"])
                self.close_and_expect(app)

    def test_press_and_dismiss(self):
        # Every way to press the button meets every way to close the message
        # across the resolutions; the window must come back exactly as it was.
        ways = [("click", "ok-click"), ("space", "enter"), ("enter", "escape"), ("click", "close-box"),
                ("tab-space", "enter")]
        for ppi in PPIS:
            self.s.set_ppi(ppi)
            app = self.launch()
            before = self.state(app)
            for n, (press, dismiss) in enumerate(ways):
                with self.subTest(ppi=ppi, press=press, dismiss=dismiss):
                    self.clear_messages(app)
                    msg = self.open_message(app, press)
                    self.check_message(app, msg, title_for(app.exe))
                    if n == 0:
                        self.s.move_away()
                        app.sync()
                        self.s.screenshot(f"message-{ppi}.png", msg["rect"])
                    self.dismiss_message(app, msg, dismiss)
                    self.wait_state(app, before, f"the window after pressing by {press} and dismissing by {dismiss}")
            self.close_and_expect(app)

    def test_window_is_modal_while_the_message_is_open(self):
        for ppi in (96, 180):
            with self.subTest(ppi=ppi):
                self.s.set_ppi(ppi)
                app = self.launch()
                before = self.state(app)
                msg = self.open_message(app, "click")
                # Click the button again where the message does not cover it.
                l, t, r, b = self.the_button(app.main_window())["rect"]
                ml, mt, mr, mb = msg["rect"]
                spots = [(x, y) for y in range(t + 3, b - 2, 3) for x in range(l + 3, r - 2, 3)
                         if not (ml <= x < mr and mt <= y < mb)]
                self.assertTrue(spots, "the message covers the whole button")
                self.s.click(*spots[len(spots) // 2])
                app.sync()
                self.assertTrue(holds_for(lambda: len(app.messages()) == 1, 0.7),
                                f"a second click on the disabled window opened another message: {app.messages()}")
                self.assertFalse(app.main_window()["enabled"])
                self.dismiss_message(app, app.messages()[0], "enter")
                self.assertTrue(holds_for(lambda: not app.messages(), 0.5), "a second message showed up late")
                self.wait_state(app, before, "the window after the message")
                self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
