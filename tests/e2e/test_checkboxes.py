"""Check boxes beside a button and a label on the real Windows executable under Wine: the
test-only program hellobutton_checkboxes (tests/programs/checkboxes), the one program that
links the check box's code. Each is a BUTTON child window of style BS_CHECKBOX, a check box
that does not toggle by itself (not BS_AUTOCHECKBOX), a tab stop when enabled, with its
caption at its rectangle rescaled from the 120 pixels per inch it is written for, and its
state read from the window itself (BM_GETCHECK; Wine answers no accessibility query, see
the README's known limitations). A click, Space on the focused box and its access key
(through the dialog manager) toggle it once and run its handler, which reads the new state;
Checked set from code is shown at once and runs no handler; a disabled box takes nothing;
and while a message is open no box toggles, not even for BM_CLICK sent to the box itself,
which reaches the window past the disabled form (an accessibility client's default action
does the same): the core refuses it, and the window, which toggles nothing by itself, goes
on showing the core's state."""

import unittest

from e2ecase import WS_TABSTOP, E2ECase, checkboxes_program, holds_for, setUpModule, tearDownModule, wait_for  # noqa: F401
from waiting import CHECKBOXES_BOXES as BOXES
from waiting import CHECKBOXES_MESSAGE_BUTTON as MESSAGE_BUTTON
from waiting import CHECKBOXES_SET_FROM_CODE as SET_FROM_CODE
from waiting import CHECKBOXES_TITLE as TITLE
from waiting import checkboxes_label, scaled

BS_CHECKBOX = 0x0002
BS_AUTOCHECKBOX = 0x0003  # one that toggles by itself: found, so that a row shows what it does
SHOWN = {caption: checked for caption, _, checked, _ in BOXES.values()}
REMEMBER, DETAILS, DISABLED = (BOXES[b][0] for b in ("CheckBox1", "CheckBox2", "CheckBox3"))


class CheckBoxes(E2ECase):

    def start(self, ppi):
        self.s.set_ppi(ppi)
        return self.launch(checkboxes_program(), expect=lambda w: w["title"] == TITLE)

    def children(self, app):
        return app.main_window()["children"]

    def boxes(self, app):
        """The window's check boxes by caption."""
        return {c["text"]: c for c in self.children(app)
                if c["class"].lower() == "button" and c.get("button_type") in (BS_CHECKBOX, BS_AUTOCHECKBOX)}

    def child(self, app, text):
        found = [c for c in self.children(app) if c["text"] == text]
        self.assertEqual(len(found), 1, f"one control {text!r} in {[c['text'] for c in self.children(app)]}")
        return found[0]

    def label_text(self, app):
        return [c["text"] for c in self.children(app) if c["class"].lower() == "static"]

    def states(self, app):
        return {text: c["checked"] == 1 for text, c in self.boxes(app).items()}

    def in_client(self, app, rect):
        cl, ct = app.main_window()["client"][:2]
        l, t, r, b = rect
        return l - cl, t - ct, r - l, b - t

    def wait_seen(self, app, checked, label, what):
        """Waits until the boxes show `checked` (the boxes that differ from when shown) and
        the label reads `label`, then checks that it stays so."""
        expected = dict(SHOWN, **checked)

        def seen():
            return self.states(app) == expected and self.label_text(app) == [label]
        app.sync()
        try:
            wait_for(what, seen, timeout=5)
        except Exception:
            pass
        self.assertEqual((self.states(app), self.label_text(app)), (expected, [label]), what)
        self.assertTrue(holds_for(seen, 0.5), f"{what}: it changed again, to {self.states(app)}")

    def wait_focus(self, app, text, what):
        focused = lambda: [c["text"] for c in self.children(app) if c["focused"]]  # noqa: E731
        try:
            wait_for(what, lambda: focused() == [text], timeout=5)
        except Exception:
            pass
        self.assertEqual(focused(), [text], what)

    def test_each_is_a_check_box_with_its_state_in_its_place(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                app = self.start(ppi)
                boxes = self.boxes(app)
                self.assertEqual(self.states(app), SHOWN, "the boxes' check states as the description has them")
                for caption, rect, _, enabled in BOXES.values():
                    with self.subTest(box=caption):
                        c = boxes[caption]
                        self.assertEqual(self.in_client(app, c["rect"]), scaled(rect, ppi), "its rectangle")
                        self.assertEqual(c["button_type"], BS_CHECKBOX, "a check box that toggles by itself")
                        self.assertEqual(c["enabled"], enabled, f"its state: {c}")
                        self.assertTrue(c["style"] & WS_TABSTOP, f"not a tab stop: {c['style']:#x}")
                self.assertEqual(self.label_text(app), [checkboxes_label(0)])
                self.s.screenshot(f"checkboxes-{ppi}.png", app.main_window()["rect"])
                self.close_and_expect(app)

    def test_a_click_space_and_the_access_key_toggle_it(self):
        app = self.start(96)
        self.wait_focus(app, REMEMBER, "the first check box has the focus when shown")
        self.s.click_center(self.child(app, REMEMBER)["rect"])
        self.wait_seen(app, {REMEMBER: True}, checkboxes_label(1, "CheckBox1", True), "after a click")
        self.s.key("space")
        self.wait_seen(app, {}, checkboxes_label(2, "CheckBox1", False), "after Space on the focused box")
        self.s.key("alt+r")
        self.wait_seen(app, {REMEMBER: True}, checkboxes_label(3, "CheckBox1", True), "after Alt+R")
        self.s.key("alt+d")
        self.wait_seen(app, {REMEMBER: True, DETAILS: False}, checkboxes_label(4, "CheckBox2", False),
                       "after Alt+D, the other box's access key")
        self.close_and_expect(app)

    def test_checked_from_code_is_shown_and_runs_no_handler(self):
        app = self.start(96)
        for n, checked in enumerate((True, False, True), 1):
            self.s.click_center(self.child(app, SET_FROM_CODE)["rect"])
            self.wait_seen(app, {REMEMBER: checked}, checkboxes_label(0),
                           f"after the button set Checked from code, {n} times")
        self.close_and_expect(app)

    def test_a_disabled_box_takes_nothing(self):
        app = self.start(96)
        self.s.click_center(self.child(app, DISABLED)["rect"])
        self.s.key("alt+a")
        self.wait_seen(app, {}, checkboxes_label(0), "after a click and Alt+A on the disabled box")
        self.close_and_expect(app)

    def test_nothing_toggles_under_a_message(self):
        app = self.start(96)
        boxes = self.boxes(app)
        self.s.click_center(self.child(app, MESSAGE_BUTTON)["rect"])
        app.wait_message("the message")
        # BM_CLICK reaches the box past its disabled form; a click does not.
        self.s.probe.ask(f"press {boxes[DETAILS]['hwnd']}")
        self.s.click_center(boxes[REMEMBER]["rect"])
        self.assertTrue(holds_for(lambda: len(app.messages()) == 1, 0.5), "one message stays")
        self.wait_seen(app, {}, checkboxes_label(0), "while the message is open")
        self.s.key("Return")
        app.wait_no_message()
        self.wait_seen(app, {}, checkboxes_label(0), "after the message closed")
        self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
