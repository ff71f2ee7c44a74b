"""The main window, its icon and its message at every supported screen resolution: 96, 120,
144, 150 and 180 pixels per inch, and 96 with GDK_SCALE=2.

At each: the title, the frame at (0, 0), the client size, the button's rectangle, its
label (in the accessibility tree and drawn on screen) and its keyboard focus; every way to
press the button (click, Space, Enter, Tab then Space) with every way to dismiss the
message (OK, Enter, Escape, the close box, the window manager's close request), the
message's title, text, kind, single default OK button and modality, and the window as it
was afterwards. A click on the window and its close request while the message is open
change nothing. Also: every size of the icon; the window can be resized and maximised (the
window manager allows it, and maximising leaves the button where it was); a resolution
that is no whole number (Xft/DPI for 110.6) is rounded to the nearest, 111; and the
hellobutton_buttonfont build draws its label in its own font at the rescaled size (the
label's width on screen against Pango's width of the text in that font)."""

import unittest

import harness
from e2ecase import (BUTTON_TEXT, LAYOUT, RESOLUTIONS, E2ECase, HarnessError, buttonfont_program,  # noqa: F401
                     find_all, holds_for, setUpModule, tearDownModule, wait_for)
from waiting import BUTTONFONT_TEXT

# The layout as designed, at 120 pixels per inch: client size and the button's rectangle.
DESIGN = ((320, 240), (110, 93, 94, 31))


def scaled_layout(ppi):
    """The design scaled to the resolution GTK reports, rounded to the nearest whole pixel
    per inch first, then each value to the nearest pixel with halves to even."""
    whole = round(ppi)
    (w, h), rect = DESIGN
    return (round(w * whole / 120), round(h * whole / 120)), tuple(round(v * whole / 120) for v in rect)


def ink_columns(image):
    """The leftmost and rightmost columns of an image that hold dark pixels (text), or None."""
    width, height = image.size
    pixels = image.load()
    dark = [x for x in range(width) if any(sum(pixels[x, y]) < 3 * 128 for y in range(height))]
    return (dark[0], dark[-1]) if dark else None


def expected_ink_width(family, pixels, text):
    """How wide Pango draws `text` in `family` at an absolute size of `pixels`, with this
    machine's fonts: the family a description names may be substituted here."""
    import gi
    gi.require_version("Pango", "1.0")
    gi.require_version("PangoCairo", "1.0")
    from gi.repository import Pango, PangoCairo
    layout = Pango.Layout.new(PangoCairo.FontMap.get_default().create_context())
    font = Pango.FontDescription.from_string(family)
    font.set_absolute_size(pixels * Pango.SCALE)
    layout.set_font_description(font)
    layout.set_text(text, -1)
    return layout.get_pixel_extents()[0].width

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
            with self.subTest(ppi=ppi, scale=scale):
                self.press_and_dismiss(app, ways, shot_name("message", ppi, scale))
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

    def test_a_resolution_that_is_no_whole_number_rounds_to_the_nearest(self):
        # A text scaling of 1.152 gives 110.6 pixels per inch: 111, not 110.
        ppi = 110.6
        self.d.set_ppi(ppi)
        app = self.launch()
        (cw, ch), button_rect = scaled_layout(ppi)
        self.assertEqual(((cw, ch), button_rect), ((296, 222), (102, 86, 87, 29)), "the table of this row")
        w = app.main_window()
        self.assertEqual(w["client"][2:], (cw, ch), "client size")
        self.assertEqual(self.the_button(app.tree())["window"], button_rect, "button rectangle")
        self.assertIn("desktop resolution 111", app.debug_log())
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_window_can_be_resized_and_maximised(self):
        self.d.set_ppi(120)
        app = self.launch()
        (cw, ch), button_rect = LAYOUT[120]
        actions = {self.d.x.atom_name(a) for a in self.d.x.prop(app.main, "_NET_WM_ALLOWED_ACTIONS") or []}
        for action in ("RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"):
            self.assertIn(f"_NET_WM_ACTION_{action}", actions, "what the window manager lets a person do")
        self.d.wm_maximize(app.main)
        grown = wait_for("the window to fill the screen",
                         lambda: (lambda w: w if w["client"][2] > cw and w["client"][3] > ch else None)(
                             app.main_window()))
        self.assertIn("maximized_horz", grown["states"])
        self.assertEqual(self.the_button(app.tree())["window"], button_rect, "the button keeps its place")
        self.d.wm_maximize(app.main, on=False)
        wait_for("the window to come back to its size", lambda: app.main_window()["client"][2:] == (cw, ch))
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_a_buttons_own_font_draws_its_label(self):
        # Button1 of the test build asks for Courier New at -19 pixels at 120 PPI; its label,
        # the fixture's own caption, is drawn in that font (or the one this machine
        # substitutes) at the rescaled size.
        exe = buttonfont_program()
        for ppi, pixels in ((96, 15), (144, 23)):
            with self.subTest(ppi=ppi):
                self.d.set_ppi(ppi)
                expected = expected_ink_width("Courier New", pixels, BUTTONFONT_TEXT)
                desktops = expected_ink_width("Sans", round(10 * ppi / 72), BUTTONFONT_TEXT)
                self.assertGreater(abs(expected - desktops), 6, "the check could not tell the fonts apart")
                app = self.launch(exe)
                w = app.main_window()
                button = self.the_button(app.tree())
                self.assertEqual(button["name"], BUTTONFONT_TEXT, "the caption of tests/fixtures/button_font.form")
                x, y, bw, bh = button["window"]
                cx, cy = w["client"][:2]
                self.d.move_away()
                self.d.screenshot(f"button-font-{ppi}.png", w["frame"])
                ink = ink_columns(self.d.pixels((cx + x + 3, cy + y + 3, bw - 6, bh - 6)))
                self.assertIsNotNone(ink, "no label drawn on the button")
                width = ink[1] - ink[0] + 1
                self.assertLessEqual(abs(width - expected), 3,
                                     f"the label is {width} pixels wide; in its own font {expected}, "
                                     f"in the desktop's {desktops}")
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


class OneDesktopAProcess(E2ECase):

    def test_a_second_desktop_in_this_process_is_refused_saying_why(self):
        # The accessibility library is bound to this module's desktop from its first use
        # on: a second desktop (a second module run in the same process) would time out
        # waiting for its programs in the tree. The harness says so before starting it.
        harness.atspi().Registry.getDesktop(0)
        second = harness.Desktop()
        with self.assertRaisesRegex(HarnessError, "run one test module per process"):
            second.start()
        self.assertIsNone(second.display, "the refused desktop started an X server")


if __name__ == "__main__":
    unittest.main()
