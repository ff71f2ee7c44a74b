"""A window's control ids under Wine: WM_COMMAND carries 16 bits of a control's id, so a
window that makes and frees more controls than it has ids in its life must reuse the ids of
the freed ones, or a click would reach another control, or none; and a window that holds
every id at once refuses another control with an error naming it. A window has some 65,000
ids, too many to make in a test: the test-only build hellobutton_rules_few_ids
(tests/programs/rules on the back-end built with 16 ids, the last ones, 0xFFF0 to 0xFFFF)
runs out after 16, and ids past 0xFFFF would reach WM_COMMAND cut to their low 16 bits,
as on the real back-end. "Churn" makes 40 hidden labels one after another, each while the
one before it still lives, then frees that one (so that each takes an id freed below a live
control), then adds the button "Target", whose click must run its own handler ("Target
pressed") and no other, and every child of the window has an id of its own; "Fill" adds 20
hidden labels that stay, and the 17th is refused."""

import unittest

from e2ecase import E2ECase, harness, rules_few_ids_program, setUpModule, tearDownModule, wait_for  # noqa: F401
from waiting import RULES_TITLE as TITLE


class ControlIds(E2ECase):

    def button(self, app, text):
        w = app.main_window()
        return next((c for c in w["children"] if c["class"].lower() == "button" and c["text"] == text), None)

    def start(self):
        self.s.set_ppi(96)
        return self.launch(rules_few_ids_program(), expect=lambda w: w["title"] == TITLE)

    def test_a_click_reaches_its_control_after_more_controls_than_ids(self):
        app = self.start()
        self.s.click_center(self.button(app, "Churn")["rect"])
        wait_for("the button Target after 40 controls made and freed",
                 lambda: app._running() and (self.button(app, "Target") or app.messages()), timeout=30)
        self.assertEqual(app.messages(), [], "making the controls raised an error")
        app.sync()
        ids = sorted(c["id"] for c in app.main_window()["children"])
        self.assertEqual(len(ids), len(set(ids)), f"two children of the window share an id: {ids}")
        self.assertTrue(all(0xFFF0 <= i <= 0xFFFF for i in ids), f"an id outside the window's 16: {ids}")
        self.s.click_center(self.button(app, "Target")["rect"])
        wait_for("Target's own handler", lambda: self.button(app, "Target pressed"), timeout=5)
        hide = self.button(app, "Hide")
        self.assertTrue(hide is not None and hide["visible"], "the click reached Hide, the window's first control")
        self.assertEqual(len(app.messages()), 0, "the click reached a control that shows a message")
        self.close_and_expect(app)

    def test_a_window_with_every_id_taken_refuses_another_control_by_name(self):
        app = self.start()
        self.s.click_center(self.button(app, "Fill")["rect"])
        box = app.wait_message("the error of the control past the last id")
        texts = [c["text"] for c in app.window(box["hwnd"])["children"] if c["class"].lower() == "static"]
        self.assertIn("the window of Form1 (TForm1) has no control id left for another control", "\n".join(texts))
        self.dismiss_message(app, box, "enter")
        # The window goes on: the controls it holds still take their clicks.
        self.s.click_center(self.button(app, "Message")["rect"])
        self.dismiss_message(app, app.wait_message("Message pressed"), "enter")
        self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
