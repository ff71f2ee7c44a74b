"""A window's control ids under Wine: WM_COMMAND carries 16 bits of a control's id, so a
window that made and freed more controls than that in its life must reuse the ids of the
freed ones, or a click would reach another control, or none. The test-only program
hellobutton_rules (tests/programs/rules) makes and frees 65,600 hidden labels in its first
window one after another when "Churn" is pressed, then adds the button "Target"; a click on
"Target" must run its own handler, which reads "Target pressed", and no other. Each of
those controls is a child window made and destroyed through Wine's server: the module
takes minutes, the only slow one of the suite (tests/e2e/README.md has the time). The error
past the last id needs 65,436 controls alive in one window at once, which this module does
not try."""

import time
import unittest

from e2ecase import E2ECase, harness, rules_program, setUpModule, tearDownModule, wait_for  # noqa: F401
from waiting import RULES_TITLE as TITLE
from waiting import log


class ControlIds(E2ECase):

    def button(self, app, text):
        w = app.main_window()
        return next((c for c in w["children"] if c["class"].lower() == "button" and c["text"] == text), None)

    def test_a_click_reaches_its_control_after_more_controls_than_ids(self):
        self.s.set_ppi(96)
        app = self.launch(rules_program(), expect=lambda w: w["title"] == TITLE)
        self.s.click_center(self.button(app, "Churn")["rect"])
        start = time.monotonic()
        wait_for("the button Target after 65,600 controls made and freed",
                 lambda: app._running() and self.button(app, "Target"), timeout=840, interval=2)
        log(f"65,600 controls made and freed in {time.monotonic() - start:.1f} s")
        app.sync()
        self.s.click_center(self.button(app, "Target")["rect"])
        wait_for("Target's own handler", lambda: self.button(app, "Target pressed"), timeout=5)
        hide = self.button(app, "Hide")
        self.assertTrue(hide is not None and hide["visible"], "the click reached Hide, the window's first control")
        self.assertEqual(len(app.messages()), 0, "the click reached a control that shows a message")
        self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
