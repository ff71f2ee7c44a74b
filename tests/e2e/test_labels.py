"""Labels beside buttons on the real Windows executable under Wine: the test-only program
hellobutton_labels (tests/programs/labels), the one program that links the label's code.
Each label is a STATIC child window (static text, which screen readers read as such; Wine
answers no accessibility query, see the README's known limitations) with its caption, at
its rectangle rescaled from the 120 pixels per inch it is written for, drawn there, no tab
stop and sending no notifications; its access key (Alt+N, through the dialog manager)
moves the focus to the next control of the tab order, a button, without pressing it; Tab
never stops on a label; a click on a label runs nothing and moves no focus; and what the
program changes after showing (a caption, a place, a font, enabled, visible) reaches the
window."""

import unittest

from e2ecase import WS_TABSTOP, E2ECase, holds_for, labels_program, setUpModule, tearDownModule, wait_for  # noqa: F401
from waiting import LABELS_CHANGED_FONT_HEIGHT as CHANGED_FONT_HEIGHT
from waiting import LABELS_CHANGED_TEXT as CHANGED_TEXT
from waiting import LABELS_CLICK as CLICK
from waiting import LABELS_CLICKED as CLICKED
from waiting import LABELS_HIDDEN as HIDDEN
from waiting import LABELS_LONG as LONG
from waiting import LABELS_MOVED as MOVED
from waiting import LABELS_NAME as NAME
from waiting import LABELS_TEXTS as TEXTS
from waiting import LABELS_TITLE as TITLE
from waiting import ink_box, scaled

SS_NOTIFY = 0x0100
SS_ENDELLIPSIS = 0x4000
SS_TYPEMASK = 0x001F
SS_LEFT = 0x0000
CAPTIONS = [TEXTS[n] for n in ("Label1", "Label2", "Label3", "Label4")]


class Labels(E2ECase):

    def start(self, ppi):
        self.s.set_ppi(ppi)
        return self.launch(labels_program(), expect=lambda w: w["title"] == TITLE)

    def statics(self, app, fonts=False):
        """The window's labels, in z-order (the dialog manager's tab order)."""
        return [c for c in app.main_window(fonts=fonts)["children"] if c["class"].lower() == "static"]

    def label(self, app, text, fonts=False):
        found = [c for c in self.statics(app, fonts) if c["text"] == text]
        self.assertEqual(len(found), 1, f"one label {text!r} in {[c['text'] for c in self.statics(app)]}")
        return found[0]

    def button(self, app, text):
        found = [c for c in app.main_window()["children"] if c["class"].lower() == "button" and c["text"] == text]
        self.assertEqual(len(found), 1, f"one button {text!r}")
        return found[0]

    def in_client(self, app, rect):
        """A child's screen rectangle (left, top, right, bottom) as (x, y, width, height) in
        the client area."""
        cl, ct = app.main_window()["client"][:2]
        l, t, r, b = rect
        return l - cl, t - ct, r - l, b - t

    def on_screen(self, app, rect):
        """A client rectangle (x, y, width, height) as a screen rectangle."""
        cl, ct = app.main_window()["client"][:2]
        x, y, w, h = rect
        return cl + x, ct + y, cl + x + w, ct + y + h

    def ink(self, app, rect):
        """The box of the dark pixels inside the client rectangle `rect`, or None."""
        self.s.move_away()
        app.sync()
        return ink_box(self.s.pixels(self.on_screen(app, rect)))

    def darkest(self, app, rect):
        image = self.s.pixels(self.on_screen(app, rect))
        pixels = image.load()
        return min(sum(pixels[i, j][:3]) for i in range(image.size[0]) for j in range(image.size[1]))

    def focused(self, app):
        return [c["text"] for c in app.main_window()["children"] if c["focused"]]

    def wait_focus(self, app, text, what):
        try:
            wait_for(what, lambda: self.focused(app) == [text], timeout=5)
        except Exception:
            pass
        self.assertEqual(self.focused(app), [text], what)

    def test_a_label_is_static_text_drawn_in_its_place(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                app = self.start(ppi)
                labels = self.statics(app, fonts=True)
                self.assertEqual([c["text"] for c in labels], CAPTIONS, "the labels' captions, in tab order")
                for c, rect in zip(labels, (NAME, CLICK, HIDDEN, LONG)):
                    with self.subTest(label=c["text"]):
                        self.assertEqual(self.in_client(app, c["rect"]), scaled(rect, ppi), "its rectangle")
                        self.assertTrue(c["visible"] and c["enabled"] and not c["focused"], f"its state: {c}")
                        self.assertEqual(c["style"] & (WS_TABSTOP | SS_NOTIFY), 0,
                                         f"a tab stop, or a label that reports clicks: {c['style']:#x}")
                        self.assertEqual(c["style"] & SS_TYPEMASK, SS_LEFT, "text from the left")
                        self.assertTrue(c["style"] & SS_ENDELLIPSIS, "text that does not fit ends in an ellipsis")
                        self.assertIsNotNone(self.ink(app, scaled(rect, ppi)), "its text is not drawn")
                # The form's font, the buttons' too, at the screen's resolution.
                button = [c for c in app.main_window(fonts=True)["children"] if c["text"] == "Button1"][0]
                self.assertEqual({(c["font"] or {}).get("height") for c in labels}, {button["font"]["height"]},
                                 f"the labels' fonts: {[c['font'] for c in labels]}, the button's {button['font']}")
                # Nothing of the long text is drawn past its label.
                x, y, w, h = scaled(LONG, ppi)
                self.assertIsNone(self.ink(app, (x + w, y, w, h)), "the long text is drawn past its label")
                self.s.screenshot(f"labels-{ppi}.png", app.main_window()["rect"])
                self.close_and_expect(app)

    def test_its_access_key_focuses_the_next_control_of_the_tab_order(self):
        app = self.start(96)
        self.wait_focus(app, "Button1", "the first control that takes the focus has it when shown")
        self.s.key("Tab")
        self.wait_focus(app, "Change", "the focus after Tab")
        self.s.key("alt+n")
        self.wait_focus(app, "Button1", "the focus after Alt+N, the access key of '&Name:'")
        self.assertTrue(holds_for(lambda: not app.messages(), 0.7), "Alt+N pressed Button1 instead of focusing it")
        # Space presses the button that has the focus now.
        self.s.key("space")
        app.wait_message("Button1's message")
        self.s.key("Return")
        app.wait_no_message()
        self.close_and_expect(app)

    def test_tab_never_stops_on_a_label(self):
        app = self.start(96)
        self.wait_focus(app, "Button1", "the first control that takes the focus has it when shown")
        for n, expected in enumerate(["Change", "Button1", "Change", "Button1"], 1):
            self.s.key("Tab")
            app.sync()
            self.wait_focus(app, expected, f"the focus after Tab {n}")
        self.close_and_expect(app)

    def test_a_click_on_a_label_runs_nothing(self):
        app = self.start(96)
        self.s.key("Tab")
        self.wait_focus(app, "Change", "the focus after Tab")
        for text in (CAPTIONS[1], CAPTIONS[0]):
            with self.subTest(label=text):
                self.s.click_center(self.label(app, text)["rect"])
                app.sync()
                self.assertTrue(holds_for(lambda: not app.messages() and self.focused(app) == ["Change"]
                                          and [c["text"] for c in self.statics(app)] == CAPTIONS, 0.7),
                                f"a click on {text!r} did something: focus {self.focused(app)}, "
                                f"labels {[c['text'] for c in self.statics(app)]}, windows {app.windows_safe()}")
        self.assertNotIn(CLICKED, [c["text"] for c in self.statics(app)])
        self.close_and_expect(app)

    def test_changes_after_showing_reach_the_window(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                app = self.start(ppi)
                grey_before = self.darkest(app, scaled(CLICK, ppi))
                self.s.click_center(self.button(app, "Change")["rect"])
                app.sync()
                changed = wait_for("Label1's new caption", lambda: [c for c in self.statics(app, fonts=True)
                                                                    if c["text"] == CHANGED_TEXT], timeout=5)[0]
                self.assertEqual(self.in_client(app, changed["rect"]), scaled(MOVED, ppi), "Label1's new rectangle")
                self.assertEqual((changed["font"] or {}).get("height"), round(CHANGED_FONT_HEIGHT * ppi / 120),
                                 "Label1's new font height")
                self.assertIsNotNone(self.ink(app, scaled(MOVED, ppi)), "Label1 is not drawn in its new place")
                self.assertIsNone(self.ink(app, scaled(NAME, ppi)), "Label1 is still drawn in its old place")
                self.assertFalse(self.label(app, CAPTIONS[1])["enabled"], "Label2 after it was disabled")
                self.assertGreater(self.darkest(app, scaled(CLICK, ppi)), grey_before + 60, "Label2 drawn greyed")
                self.assertFalse(self.label(app, CAPTIONS[2])["visible"], "Label3 after it was hidden")
                self.assertIsNone(self.ink(app, scaled(HIDDEN, ppi)), "Label3 is still drawn after it was hidden")
                self.s.screenshot(f"labels-{ppi}-changed.png", app.main_window()["rect"])
                # The new caption's access key goes on from the same place in the tab order.
                self.wait_focus(app, "Change", "the focus on the button clicked")
                self.s.key("alt+n")
                self.wait_focus(app, "Button1", "the focus after Alt+N on the changed label")
                self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
