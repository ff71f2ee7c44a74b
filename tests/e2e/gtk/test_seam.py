"""What program code changes after a window is shown reaches the screen: the test-only
program hellobutton_seam (tests/programs/seam) changes a button's caption and place, its
window's title, a button's font and visibility, opens a second window and closes it from
code, and frees a button while it is shown, one step per click of its first button. Each
step is read back through X and the accessibility tree at 96 and 144 pixels per inch: the
button's new caption and rectangle (rescaled from the 120 it is written for), the window's
new title, the button's label drawn larger in its new font, the button hidden and shown
again, a second window opened and closed from code while the program goes on, and the
button freed while shown; a click where it was reaches nothing. Under AddressSanitizer
(the linux-asan build runs this module too) nothing may reach freed memory or leak."""

import unittest

from e2ecase import E2ECase, find_all, holds_for, seam_program, setUpModule, tearDownModule, wait_for  # noqa: F401
from waiting import (SEAM_BUTTON1, SEAM_BUTTON1_MOVED, SEAM_BUTTON1_TEXT, SEAM_BUTTON2, SEAM_BUTTON2_TEXT,
                     SEAM_FORM2_BUTTON, SEAM_TITLE, scaled)
from test_window import ink_columns

class ChangesAfterShowing(E2ECase):

    def buttons(self, app, frame_name):
        """The shown push buttons of a window, by name, with their rectangles."""
        frames = find_all(app.tree(), "frame", frame_name)
        self.assertEqual(len(frames), 1, f"one frame {frame_name!r} expected")
        return {b["name"]: b["window"] for b in find_all(frames[0], "push button", showing=True)}

    def wait_buttons(self, app, frame_name, expected, what):
        try:
            wait_for(what, lambda: self.buttons(app, frame_name) == expected, timeout=5)
        except Exception:
            pass
        self.assertEqual(self.buttons(app, frame_name), expected, what)

    def label_width(self, app, rect):
        w = app.main_window()
        cx, cy = w["client"][:2]
        x, y, bw, bh = rect
        self.d.move_away()
        ink = ink_columns(self.d.pixels((cx + x + 3, cy + y + 3, bw - 6, bh - 6)))
        self.assertIsNotNone(ink, "no label drawn on the button")
        return ink[1] - ink[0] + 1

    def step(self, app, n):
        self.d.click(*app.to_screen(app.main_window(), self.buttons(app, app.title)[SEAM_BUTTON1_TEXT if n == 1
                                                                                   else "Step 2"]))

    def test_each_change_reaches_the_screen(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                self.d.set_ppi(ppi)
                app = self.launch(seam_program(), main=lambda w: w["title"] == SEAM_TITLE)
                app.title = SEAM_TITLE
                self.wait_buttons(app, SEAM_TITLE, {SEAM_BUTTON1_TEXT: scaled(SEAM_BUTTON1, ppi),
                                                    SEAM_BUTTON2_TEXT: scaled(SEAM_BUTTON2, ppi)},
                                  "the window as its description has it")
                before = self.label_width(app, scaled(SEAM_BUTTON2, ppi))

                # 1: caption and place of Button1, the window's title, Button2's font.
                self.step(app, 1)
                wait_for("the new title", lambda: app.main_window()["title"] == "Form1 - step 2")
                app.title = "Form1 - step 2"
                self.wait_buttons(app, app.title, {"Step 2": scaled(SEAM_BUTTON1_MOVED, ppi),
                                                   SEAM_BUTTON2_TEXT: scaled(SEAM_BUTTON2, ppi)}, "after step 1")
                after = self.label_width(app, scaled(SEAM_BUTTON2, ppi))
                self.assertGreater(after, before * 1.25, "Button2's label in its new, larger font")
                self.d.screenshot(f"seam-{ppi}-step1.png", app.main_window()["frame"])

                # Button2's question shows its buttons in the order the program asked for.
                self.d.click(*app.to_screen(app.main_window(), self.buttons(app, app.title)[SEAM_BUTTON2_TEXT]))
                _, alerts = app.wait_tree("Button2's question", lambda t: [a for a in find_all(t, "alert")
                                                                         if find_all(a, "push button", showing=True)])
                shown = sorted(find_all(alerts[0], "push button", showing=True), key=lambda b: b["window"][0])
                self.assertEqual([b["name"] for b in shown], ["Cancel", "OK"], "the question's buttons, left to right")
                self.d.key("Escape")
                app.wait_no_dialog("the question to close")

                # 2: Button2 hidden.
                self.step(app, 2)
                self.wait_buttons(app, app.title, {"Step 2": scaled(SEAM_BUTTON1_MOVED, ppi)}, "after step 2")

                # 3: Button2 shown again, and a second window.
                self.step(app, 3)
                wait_for("the second window", lambda: [w for w in app.windows()
                                                               if w["mapped"] and w["title"] == "Form2"])
                self.wait_buttons(app, app.title, {"Step 2": scaled(SEAM_BUTTON1_MOVED, ppi),
                                                   SEAM_BUTTON2_TEXT: scaled(SEAM_BUTTON2, ppi)}, "after step 3")
                self.wait_buttons(app, "Form2", {"Form2 button": scaled(SEAM_FORM2_BUTTON, ppi)},
                                  "the second window's button")
                self.d.screenshot(f"seam-{ppi}-step3.png", (0, 0, 1000, 500))

                # 4: the second window closed from code: hidden, the program goes on.
                self.step(app, 4)
                wait_for("the second window to go", lambda: not [w for w in app.windows()
                                                                 if w["mapped"] and w["title"] == "Form2"])
                self.assertTrue(app.running())

                # 5: Button2 freed while shown; Button1 says so.
                self.step(app, 5)
                self.wait_buttons(app, app.title, {"Done": scaled(SEAM_BUTTON1_MOVED, ppi)}, "after step 5")
                # Where Button2 was, a click reaches nothing that is gone.
                self.d.click(*app.to_screen(app.main_window(), scaled(SEAM_BUTTON2, ppi)))
                self.assertTrue(holds_for(lambda: app.running() and not app.dialogs(), 0.7),
                                "a click where the freed button was opened something")
                self.d.screenshot(f"seam-{ppi}-step5.png", app.main_window()["frame"])

                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window after the changes")
                # Button2 went at step 5; the rest in the toolkit's order, the later window first.
                self.assert_finalised(app, ["free Button2", "free application object", "free Form2", "free Button1",
                                            "free Form1", "free Button1", "free back-end", "free screen object"])


if __name__ == "__main__":
    unittest.main()
