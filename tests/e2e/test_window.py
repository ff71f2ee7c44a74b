"""The main window and its message at every supported screen resolution (96, 120, 144, 150
and 180 pixels per inch, set through Wine's LogPixels): the layout, fonts and focus, the
window resized and maximised, every way to press the button with every way to close the
message, and the window as it was afterwards.

Two test-only builds, whose cases skip unless HB_BUTTONFONT_EXE and HB_ACCESSKEY_EXE name
them (CTest does when the targets exist): hellobutton_buttonfont draws its button in the
font its stored description sets, read from inside the program by the probe's hook; and
hellobutton_accesskey's button, captioned "&Button1 A&&B_c", is pressed with Alt+B."""

import unittest

from e2ecase import (BUTTON_TEXT, LAYOUT, PPIS, WS_TABSTOP, E2ECase, accesskey_program,  # noqa: F401
                     buttonfont_program, holds_for, program, setUpModule, tearDownModule, title_for, wait_for)
from waiting import BUTTONFONT_TEXT

WS_THICKFRAME = 0x00040000
WS_MAXIMIZEBOX = 0x00010000


def size_of(rect):
    l, t, r, b = rect
    return r - l, b - t


class WindowAtEachResolution(E2ECase):

    def test_layout_font_and_focus(self):
        for ppi in PPIS:
            with self.subTest(ppi=ppi):
                self.s.set_ppi(ppi)
                desktop = self.s.probe.ask("dpi")
                font = desktop["message_font"]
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
                # What a user sees around the button: the desktop's face colour,
                # as dialogs have, not the white of a document window.
                client = self.s.pixels(w["client"])
                width, height = client.size
                corners = {(x, y): client.getpixel((x, y)) for x in (3, width - 4) for y in (3, height - 4)}
                self.assertEqual(corners, {at: tuple(desktop["face_color"]) for at in corners},
                                 "client area pixels away from the button")
                self.close_and_expect(app)

    def test_resize_and_maximise(self):
        # An ordinary main window: its corner drags to a new size, a double
        # click on the title bar maximises it and another restores it.
        self.s.set_ppi(96)
        app = self.launch()
        w = app.main_window()
        self.assertEqual(w["style"] & (WS_THICKFRAME | WS_MAXIMIZEBOX), WS_THICKFRAME | WS_MAXIMIZEBOX,
                         "no sizing border or no maximise box")
        button = self.the_button(w)["rect_in_parent"]
        l, t, r, b = w["rect"]
        self.s.drag((r - 2, b - 2), (r + 60, b + 40))
        wait_for("the window to follow its dragged corner",
                 lambda: size_of(app.main_window()["rect"]) != size_of(w["rect"]), timeout=5)
        dragged = app.main_window()
        self.assertEqual(size_of(dragged["rect"]), (r - l + 62, b - t + 42), "size after dragging the corner")
        self.assertEqual(self.the_button(dragged)["rect_in_parent"], button, "the button moved")

        def double_click_title(window):
            l, t, r, _ = window["rect"]
            self.s.double_click((l + r) // 2, (t + window["client"][1]) // 2)

        def maximised_window():
            m = app.main_window()
            return m if m["maximized"] else None

        double_click_title(dragged)
        maximised = wait_for("the window to be maximised", maximised_window, timeout=5)
        self.assertGreater(size_of(maximised["client"])[0], size_of(dragged["client"])[0], "maximised client width")
        double_click_title(maximised)
        wait_for("the window to be restored", lambda: not app.main_window()["maximized"], timeout=5)
        self.assertEqual(app.main_window()["rect"], dragged["rect"], "the restored window")
        self.close_and_expect(app)

    def test_button_with_its_own_font(self):
        # A button whose stored description sets a font (Courier New, -19 at
        # 120 PPI) draws with it, its height rescaled like the layout: -22.8
        # is -23 at 144, and the half -28.5 goes to the even -28 at 180. What
        # the button leaves unset (the weight) comes from the form's font.
        exe = buttonfont_program()
        for ppi, height in ((120, -19), (144, -23), (180, -28)):
            with self.subTest(ppi=ppi):
                self.s.set_ppi(ppi)
                font = self.s.probe.ask("dpi")["message_font"]
                app = self.launch(exe)
                button = self.the_button(app.main_window(fonts=True))
                self.assertEqual(button["text"], BUTTONFONT_TEXT, "the caption of tests/fixtures/button_font.form")
                x, y, rx, by = button["rect_in_parent"]
                self.assertEqual((x, y, rx - x, by - y), LAYOUT[ppi][1], "button rect in client coordinates")
                f = button["font"]
                self.assertTrue(f["answered"], f"cannot read the button's font: {f}")
                self.assertEqual((f["face"], f["height"], f["weight"]), ("Courier New", height, font["weight"]),
                                 "the button's own font")
                self.s.move_away()
                app.sync()
                self.s.screenshot(f"window-button-font-{ppi}.png", app.main_window()["rect"])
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


    def test_access_key_presses_the_button(self):
        # The caption "&Button1 A&&B_c" marks B: Windows underlines it and the dialog
        # manager presses the button for Alt+B. A caption without the marker has no access key.
        for exe, title in ((accesskey_program(), "hellobutton_accesskey"), (program(), None)):
            with self.subTest(exe=exe.name):
                self.s.set_ppi(96)
                app = self.launch(exe)
                if title is None:
                    self.s.key("alt+b")
                    self.assertTrue(holds_for(lambda: not app.messages(), 0.7),
                                    "Alt+B pressed a button whose caption marks no access key")
                else:
                    self.assertEqual(self.the_button(app.main_window())["text"], "&Button1 A&&B_c")
                    msg = self.open_message(app, "access-key")
                    self.check_message(app, msg, title)
                    self.dismiss_message(app, msg, "escape")
                self.close_and_expect(app)

if __name__ == "__main__":
    unittest.main()
