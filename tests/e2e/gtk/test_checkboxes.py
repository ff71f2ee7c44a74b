"""Check boxes beside a button and a label on the real program: the test-only program
hellobutton_checkboxes (tests/programs/checkboxes), the one program that links the check
box's code. Read through the accessibility tree, as a screen reader reads it: each is a
`check box` with its caption (the access key's "&" gone) and its CHECKED state, in its
place; a click, Space on the focused box and its access key (Alt and the key) each toggle it
once and run its handler, which reads the new state; Checked set from code is shown at
once and runs no handler; a disabled box takes nothing; and while a message is open no
box toggles, not even through the accessibility tree's own "click", which reaches the
widget past GTK's grab and which the core refuses (the widget then shows the core's state,
not one it took by itself)."""

import unittest

from e2ecase import E2ECase, _required, checkboxes_program, find_all, holds_for, setUpModule, tearDownModule, wait_for  # noqa: F401,E501
from waiting import CHECKBOXES_BOXES as BOXES
from waiting import CHECKBOXES_MESSAGE_BUTTON as MESSAGE_BUTTON
from waiting import CHECKBOXES_SET_FROM_CODE as SET_FROM_CODE
from waiting import CHECKBOXES_TITLE as TITLE
from waiting import checkboxes_label, scaled, without_access_key

NAMES = {box: without_access_key(caption) for box, (caption, _, _, _) in BOXES.items()}
REMEMBER, DETAILS, DISABLED = NAMES["CheckBox1"], NAMES["CheckBox2"], NAMES["CheckBox3"]
SHOWN = {NAMES[box]: checked for box, (_, _, checked, _) in BOXES.items()}


class CheckBoxesProgram:
    """Reading and driving hellobutton_checkboxes, on X and in the Wayland session alike."""

    def start(self, ppi, exe=None):
        self.d.set_ppi(ppi)
        app = self.launch(exe or checkboxes_program(), main=lambda w: w["title"] == TITLE,
                          what="the window 'Check boxes' of hellobutton_checkboxes")
        self.wait_controls(app, lambda c: sorted(c["boxes"]) == sorted(SHOWN), "the window's check boxes")
        return app

    def controls(self, app, tree=None):
        """The shown check boxes and push buttons by name, the labels' texts, and the corner
        of the client area in the window's coordinates."""
        frames = find_all(tree or app.tree(), "frame", TITLE)
        panels = [p for p in find_all(frames[0], "panel")
                  if any(c["role"] == "check box" for c in p["children"])] if len(frames) == 1 else []
        if len(panels) != 1:
            return {"boxes": {}, "buttons": {}, "labels": [], "origin": None}
        children = [c for c in panels[0]["children"] if "showing" in c["states"]]
        return {"boxes": {c["name"]: c for c in children if c["role"] == "check box"},
                "buttons": {c["name"]: c for c in children if c["role"] == "push button"},
                "labels": [c["name"] for c in children if c["role"] == "label"],
                "origin": panels[0]["window"][:2]}

    def wait_controls(self, app, check, what, timeout=5):
        return wait_for(what, lambda: (lambda c: c if check(c) else None)(self.controls(app)), timeout)

    def states(self, app):
        """Each box's CHECKED state, by name."""
        return {name: "checked" in node["states"] for name, node in self.controls(app)["boxes"].items()}

    def wait_seen(self, app, checked, label, what):
        """Waits until the boxes show `checked` (a dict of the boxes that differ from when
        shown) and the label reads `label`, then checks that it stays so."""
        expected = dict(SHOWN, **checked)

        def seen():
            c = self.controls(app)
            return self.states(app) == expected and c["labels"] == [label]
        try:
            wait_for(what, seen, timeout=5)
        except Exception:
            pass
        self.assertEqual((self.states(app), self.controls(app)["labels"]), (expected, [label]), what)
        self.assertTrue(holds_for(seen, 0.5), f"{what}: it changed again, to {self.states(app)}")

    def wait_focus(self, app, name, what):
        def focused():
            c = self.controls(app)
            return [n for n, node in {**c["boxes"], **c["buttons"]}.items() if "focused" in node["states"]]
        try:
            wait_for(what, lambda: focused() == [name], timeout=5)
        except Exception:
            pass
        self.assertEqual(focused(), [name], what)

    def click_on(self, app, name):
        c = self.controls(app)
        node = c["boxes"].get(name) or c["buttons"][name]
        self.d.click(*app.to_screen(app.main_window(), node["window"]))

    # -- rows both sessions run
    def each_is_a_check_box_with_its_state_in_its_place(self, app, ppi):
        c = self.controls(app)
        self.assertEqual(self.states(app), SHOWN, "the boxes' CHECKED states as the description has them")
        place = c["origin"]
        for box, (_, rect, _, enabled) in BOXES.items():
            with self.subTest(box=box):
                node = c["boxes"][NAMES[box]]
                x, y, w, h = node["window"]
                sx, sy, sw, _ = scaled(rect, ppi)
                self.assertEqual((x - place[0], y - place[1], w), (sx, sy, sw), "the box's place and width")
                self.assertEqual("sensitive" in node["states"], enabled, f"{box} enabled: {node['states']}")
                self.assertIn("focusable", node["states"], f"{box} is no tab stop")
        self.assertEqual(c["labels"], [checkboxes_label(0)])

    def a_click_space_and_the_access_key_toggle_it(self, app):
        self.wait_focus(app, REMEMBER, "the first check box has the focus when shown")
        self.click_on(app, REMEMBER)
        self.wait_seen(app, {REMEMBER: True}, checkboxes_label(1, "CheckBox1", True), "after a click")
        self.d.key("space")
        self.wait_seen(app, {}, checkboxes_label(2, "CheckBox1", False), "after Space on the focused box")
        self.d.key("alt+r")
        self.wait_seen(app, {REMEMBER: True}, checkboxes_label(3, "CheckBox1", True), "after Alt+R")
        self.d.key("alt+d")
        self.wait_seen(app, {REMEMBER: True, DETAILS: False}, checkboxes_label(4, "CheckBox2", False),
                       "after Alt+D, the other box's access key")

    def checked_from_code_runs_no_handler(self, app):
        for n, checked in enumerate((True, False, True), 1):
            self.click_on(app, without_access_key(SET_FROM_CODE))
            self.wait_seen(app, {REMEMBER: checked}, checkboxes_label(0),
                           f"after the button set Checked from code, {n} times")

    def a_disabled_box_takes_nothing(self, app):
        self.click_on(app, DISABLED)
        self.d.key("alt+a")
        self.wait_seen(app, {}, checkboxes_label(0), "after a click and Alt+A on the disabled box")

    def nothing_toggles_under_a_message(self, app):
        self.wait_focus(app, REMEMBER, "the first check box has the focus when shown")
        self.click_on(app, without_access_key(MESSAGE_BUTTON))
        app.wait_dialog("the message")
        # A screen reader's "click" reaches the widget past the grab; the core refuses it.
        app.do_action("check box", DETAILS)
        self.click_on(app, REMEMBER)
        self.assertTrue(holds_for(lambda: app.running() and len(app.dialogs()) == 1, 0.5), "one message stays")
        self.wait_seen(app, {}, checkboxes_label(0), "while the message is open")
        self.d.key("Return")
        app.wait_no_dialog("the message to close")
        self.wait_seen(app, {}, checkboxes_label(0), "after the message closed")


class CheckBoxesRows(CheckBoxesProgram):
    """The rows both sessions run; each session's class says how a window closes (close)
    and at which resolutions the first row looks (PPIS)."""

    PPIS = (96,)

    def test_each_is_a_check_box_with_its_state_in_its_place(self):
        for ppi in self.PPIS:
            with self.subTest(ppi=ppi):
                app = self.start(ppi)
                self.each_is_a_check_box_with_its_state_in_its_place(app, ppi)
                self.close(app)

    def test_a_click_space_and_the_access_key_toggle_it(self):
        app = self.start(96)
        self.a_click_space_and_the_access_key_toggle_it(app)
        self.close(app)

    def test_checked_from_code_is_shown_and_runs_no_handler(self):
        app = self.start(96)
        self.checked_from_code_runs_no_handler(app)
        self.close(app)


class CheckBoxes(CheckBoxesRows, E2ECase):

    PPIS = (96, 144)

    def close(self, app):
        self.d.screenshot("checkboxes-closing.png", app.main_window()["frame"])
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_a_disabled_box_takes_nothing(self):
        app = self.start(96)
        self.a_disabled_box_takes_nothing(app)
        self.close(app)

    def test_nothing_toggles_under_a_message(self):
        app = self.start(96)
        self.nothing_toggles_under_a_message(app)
        self.close(app)


class NativeModality(CheckBoxesProgram, E2ECase):
    """The same program on a core that lets input through while a dialog is open
    (toolkit_core_without_modality): GTK's grab alone keeps a person's click and keys from a
    check box under a message."""

    def test_the_grab_alone_holds_a_check_box_under_a_message(self):
        exe = _required("HB_CHECKBOXES_NATIVE_MODALITY_EXE",
                        "the test-only program with check boxes whose core leaves modality to the back-end")
        app = self.start(96, exe)
        self.wait_focus(app, REMEMBER, "the first check box has the focus when shown")
        self.click_on(app, without_access_key(MESSAGE_BUTTON))
        app.wait_dialog("the message")
        self.click_on(app, REMEMBER)
        self.click_on(app, DETAILS)
        self.assertTrue(holds_for(lambda: app.running() and len(app.dialogs()) == 1, 0.5), "one message stays")
        self.wait_seen(app, {}, checkboxes_label(0), "while the message is open")
        self.d.key("Return")
        app.wait_no_dialog("the message to close")
        self.wait_seen(app, {}, checkboxes_label(0), "after the message closed")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main()
