"""Labels beside buttons on the real program: the test-only program hellobutton_labels
(tests/programs/labels), the one program that links the label's code. Read through the
accessibility tree, as a screen reader reads it, and from the screen: each label is a
`label` with its text (the access key's "&" gone) at its rectangle rescaled from the 120
pixels per inch it is written for, drawn there, and cut with an ellipsis inside its
rectangle when the text is too long; its access key (Alt+N) moves the focus to the next
control of the tab order, a button, without pressing it; Tab never stops on a label; a
click on a label runs nothing and moves no focus; and what the program changes after
showing (a caption, a place, a font, enabled, visible) reaches the screen."""

import unittest

from e2ecase import E2ECase, find_all, holds_for, labels_program, setUpModule, tearDownModule, wait_for  # noqa: F401
from waiting import LABELS_CHANGED_TEXT as CHANGED_TEXT
from waiting import LABELS_CLICK as CLICK
from waiting import LABELS_CLICKED as CLICKED
from waiting import LABELS_HIDDEN as HIDDEN
from waiting import LABELS_LONG as LONG
from waiting import LABELS_MOVED as MOVED
from waiting import LABELS_NAME as NAME
from waiting import LABELS_TEXTS as TEXTS
from waiting import LABELS_TITLE as TITLE
from waiting import ink_box, scaled, without_access_key

# The labels in tab order, as a person reads them.
SHOWN = [without_access_key(TEXTS[n]) for n in ("Label1", "Label2", "Label3", "Label4")]
NAME_TEXT = SHOWN[0]


class LabelsProgram:
    """Reading and driving hellobutton_labels, on X and in the Wayland session alike."""

    def start(self, ppi):
        self.d.set_ppi(ppi)
        app = self.launch(labels_program(), main=lambda w: w["title"] == TITLE,
                          what="the window 'Labels' of hellobutton_labels")
        self.wait_controls(app, lambda c: [n for n, _ in c["labels"]] == SHOWN, "the window's labels")
        return app

    def controls(self, app, tree=None):
        """The shown labels, in the order the tree has them, as (name, node), the shown push
        buttons by name, and the corner of the client area in the window's coordinates: the
        panel that holds them (on X at 0, 0; on Wayland below the title bar GTK draws, whose
        title label and close button are left out)."""
        frames = find_all(tree or app.tree(), "frame", TITLE)
        panels = [p for p in find_all(frames[0], "panel")
                  if any(c["role"] == "push button" and c["name"] != "Close" for c in p["children"])
                  ] if len(frames) == 1 else []
        if len(panels) != 1:
            return {"labels": [], "buttons": {}, "origin": None}
        children = [c for c in panels[0]["children"] if "showing" in c["states"]]
        return {"labels": [(c["name"], c) for c in children if c["role"] == "label"],
                "buttons": {c["name"]: c for c in children if c["role"] == "push button"},
                "origin": panels[0]["window"][:2]}

    def wait_controls(self, app, check, what, timeout=5):
        return wait_for(what, lambda: (lambda c: c if check(c) else None)(self.controls(app)), timeout)

    def label(self, app, text):
        found = [node for name, node in self.controls(app)["labels"] if name == text]
        self.assertEqual(len(found), 1, f"one shown label {text!r}: {self.controls(app)['labels']}")
        return found[0]

    def focused(self, app):
        """The names of the window's controls with the FOCUSED state, labels included."""
        c = self.controls(app)
        return ([n for n, node in c["labels"] if "focused" in node["states"]]
                + [n for n, node in c["buttons"].items() if "focused" in node["states"]])

    def wait_focus(self, app, name, what):
        try:
            wait_for(what, lambda: self.focused(app) == [name], timeout=5)
        except Exception:
            pass
        self.assertEqual(self.focused(app), [name], what)

    def click_at(self, app, rect):
        self.d.click(*app.to_screen(app.main_window(), rect))

    # -- rows both sessions run
    def a_label_is_a_label_with_its_text_in_its_place(self, app, ppi):
        c = self.controls(app)
        self.assertEqual([n for n, _ in c["labels"]], SHOWN, "the labels' texts, in order")
        place = c["origin"]
        for (text, node), rect in zip(c["labels"], (NAME, CLICK, HIDDEN, LONG)):
            with self.subTest(label=text):
                x, y, w, h = node["window"]
                sx, sy, sw, sh = scaled(rect, ppi)
                self.assertEqual((x - place[0], y - place[1], w), (sx, sy, sw), "the label's place and width")
                # GTK makes a label no lower than one line of its text: in the Wayland
                # session's font that is 18 pixels at 96, one more than the 17 asked here.
                self.assertIn(h, range(sh, sh + 3), "the label's height: the one asked for, or one line")
                self.assertFalse({"focusable", "focused"} & node["states"], f"a label that takes the focus: {node}")
                self.assertIn("sensitive", node["states"])
        self.assertEqual(sorted(c["buttons"]), ["Button1", "Change"])

    def the_access_key_focuses_the_next_control(self, app):
        self.wait_focus(app, "Button1", "the first control that takes the focus has it when shown")
        self.d.key("Tab")
        self.wait_focus(app, "Change", "the focus after Tab")
        self.d.key("alt+n")
        self.wait_focus(app, "Button1", "the focus after Alt+N, the access key of 'Name:'")
        self.assertTrue(holds_for(lambda: app.running() and not app.dialogs(), 0.7),
                        "Alt+N pressed Button1 instead of focusing it")

    def tab_never_stops_on_a_label(self, app):
        self.wait_focus(app, "Button1", "the first control that takes the focus has it when shown")
        for n, expected in enumerate(["Change", "Button1", "Change", "Button1"], 1):
            self.d.key("Tab")
            self.wait_focus(app, expected, f"the focus after Tab {n}")

    def a_click_on_a_label_runs_nothing(self, app):
        self.d.key("Tab")
        self.wait_focus(app, "Change", "the focus after Tab")
        for text in (SHOWN[1], NAME_TEXT):
            with self.subTest(label=text):
                self.click_at(app, self.label(app, text)["window"])
                self.assertTrue(holds_for(lambda: app.running() and not app.dialogs()
                                          and self.focused(app) == ["Change"]
                                          and [n for n, _ in self.controls(app)["labels"]] == SHOWN, 0.7),
                                f"a click on {text!r} did something: focus {self.focused(app)}, "
                                f"labels {self.controls(app)['labels']}, windows {app.windows_safe()}")
        self.assertNotIn(CLICKED, [n for n, _ in self.controls(app)["labels"]])


class Labels(LabelsProgram, E2ECase):

    def ink(self, app, rect):
        """The box (left, top, right, bottom) of the dark pixels inside `rect` (window
        coordinates) on the screen, relative to the rectangle, or None."""
        cx, cy = app.main_window()["client"][:2]
        x, y, w, h = rect
        self.d.move_away()
        return ink_box(self.d.pixels((cx + x, cy + y, w, h)))

    def darkest(self, app, rect):
        cx, cy = app.main_window()["client"][:2]
        x, y, w, h = rect
        image = self.d.pixels((cx + x, cy + y, w, h))
        pixels = image.load()
        return min(sum(pixels[i, j][:3]) for i in range(w) for j in range(h))

    def test_a_label_is_a_label_with_its_text_drawn_in_its_place(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                app = self.start(ppi)
                self.a_label_is_a_label_with_its_text_in_its_place(app, ppi)
                for text, node in self.controls(app)["labels"]:
                    with self.subTest(label=text):
                        self.assertIsNotNone(self.ink(app, node["window"]), f"{text!r} is not drawn")
                # The text too long for its label is cut inside its rectangle: nothing is
                # drawn right of it, where the whole text would reach.
                x, y, w, h = scaled(LONG, ppi)
                self.assertIsNone(self.ink(app, (x + w, y, w, h)), "the long text is drawn past its label")
                self.d.screenshot(f"labels-{ppi}.png", app.main_window()["frame"])
                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window")

    def test_its_access_key_focuses_the_next_control_of_the_tab_order(self):
        app = self.start(96)
        self.the_access_key_focuses_the_next_control(app)
        # Space presses the button that has the focus now, as a person expects.
        self.d.key("space")
        wait_for("Button1's message", lambda: app.running() and app.dialogs(), timeout=5)
        self.d.key("Return")
        app.wait_no_dialog("Button1's message to close")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_tab_never_stops_on_a_label(self):
        app = self.start(96)
        self.tab_never_stops_on_a_label(app)
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_a_click_on_a_label_runs_nothing(self):
        app = self.start(96)
        self.a_click_on_a_label_runs_nothing(app)
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_changes_after_showing_reach_the_screen(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                app = self.start(ppi)
                before = self.ink(app, scaled(NAME, ppi))
                click_grey = self.darkest(app, scaled(CLICK, ppi))
                self.click_at(app, self.controls(app)["buttons"]["Change"]["window"])
                changed = without_access_key(CHANGED_TEXT)
                self.wait_controls(app, lambda c: [n for n, _ in c["labels"]] == [changed, SHOWN[1], SHOWN[3]],
                                   "the labels after Change: Label1's new text, Label3 hidden")
                x, y, w, h = self.label(app, changed)["window"]
                self.assertEqual((x, y, w, h), scaled(MOVED, ppi), "Label1's new rectangle")
                # 20 pixels at 120 PPI against the desktop's 10 points: capitals (both texts
                # have no descender) 1.2 times as high. The tree reports the new text and
                # place before the window has drawn them (a slow program, under the
                # sanitizers, draws the new text in the old font first): wait for the drawing.
                taller = (before[3] - before[1]) * 1.1

                def drawn_in_the_new_font():
                    box = self.ink(app, scaled(MOVED, ppi))
                    return box if box is not None and box[3] - box[1] > taller else None
                wait_for(f"Label1 drawn in its new place in its new font, more than {taller:.0f} pixels high",
                         drawn_in_the_new_font)
                self.assertIsNone(self.ink(app, scaled(NAME, ppi)), "Label1 is still drawn in its old place")
                disabled = self.label(app, SHOWN[1])
                self.assertNotIn("sensitive", disabled["states"], "Label2 after it was disabled")
                self.assertGreater(self.darkest(app, scaled(CLICK, ppi)), click_grey + 60, "Label2 drawn greyed")
                self.assertIsNone(self.ink(app, scaled(HIDDEN, ppi)), "Label3 is still drawn after it was hidden")
                self.d.screenshot(f"labels-{ppi}-changed.png", app.main_window()["frame"])
                # The new caption's access key goes on from the same place in the tab order.
                self.wait_focus(app, "Change", "the focus on the button clicked")
                self.d.key("alt+n")
                self.wait_focus(app, "Button1", "the focus after Alt+N on the changed label")
                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main()
