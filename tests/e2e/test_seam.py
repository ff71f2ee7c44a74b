"""What program code changes after a window is shown reaches the screen: the test-only
program hellobutton_seam (tests/programs/seam) changes a button's caption and place, its
window's title and a button's font, then hides that button, shows it again with a second
window, closes the second window from code, and frees the button while it is shown, one
step per click of its first button. Each step is read back through the window list, the
windows' text, the buttons' rectangles and the font from inside the program; a click where
the freed button was reaches nothing, and the log frees what is left in the toolkit's
order. The cases skip unless HB_SEAM_EXE names the program."""

import tempfile
import unittest
from pathlib import Path

from e2ecase import E2ECase, holds_for, seam_program, setUpModule, tearDownModule, wait_for  # noqa: F401
from waiting import (SEAM_BUTTON1, SEAM_BUTTON1_MOVED, SEAM_BUTTON1_TEXT, SEAM_BUTTON2, SEAM_BUTTON2_TEXT,
                     SEAM_FORM2_BUTTON, SEAM_TITLE, scaled)

class ChangesAfterShowing(E2ECase):

    def buttons(self, window):
        """A window's buttons as a person sees them: text, rectangle in the client area, shown."""
        found = {}
        for c in window["children"]:
            if c["class"].lower() == "button":
                x, y, r, b = c["rect_in_parent"]
                found[c["text"]] = ((x, y, r - x, b - y), c["visible"])
        return found

    def wait_buttons(self, app, expected, what, hwnd=None):
        def now():
            w = app.window(hwnd or app.main)
            return self.buttons(w) if w else None
        try:
            wait_for(what, lambda: now() == expected, timeout=5)
        except Exception:
            pass
        self.assertEqual(now(), expected, what)

    def click(self, app, text):
        button = [c for c in app.main_window()["children"] if c["text"] == text]
        self.assertEqual(len(button), 1, f"one button {text!r}")
        self.s.click_center(button[0]["rect"])
        app.sync()

    def form2(self, app):
        return [w for w in app.windows() if w["title"] == "Form2"]

    def test_each_change_reaches_the_screen(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi), tempfile.TemporaryDirectory(prefix="hb-e2e-log-") as tmp:
                self.s.set_ppi(ppi)
                log = Path(tmp) / "debug.log"
                app = self.launch(seam_program(), args=["--debug-log=Z:" + str(log).replace("/", "\\")],
                                  expect=lambda w: w["title"] == SEAM_TITLE)
                self.wait_buttons(app, {SEAM_BUTTON1_TEXT: (scaled(SEAM_BUTTON1, ppi), True),
                                        SEAM_BUTTON2_TEXT: (scaled(SEAM_BUTTON2, ppi), True)},
                                  "the window as described")

                # 1: caption and place of Button1, the window's title, Button2's font.
                self.click(app, SEAM_BUTTON1_TEXT)
                self.wait_buttons(app, {"Step 2": (scaled(SEAM_BUTTON1_MOVED, ppi), True),
                                        SEAM_BUTTON2_TEXT: (scaled(SEAM_BUTTON2, ppi), True)}, "after step 1")
                w = app.main_window(fonts=True)
                self.assertEqual(w["title"], "Form1 - step 2")
                fonts = {c["text"]: c["font"] for c in w["children"]}
                self.assertEqual(fonts[SEAM_BUTTON2_TEXT]["height"], -round(24 * ppi / 120), "Button2's new font")
                self.assertEqual(fonts["Step 2"]["height"], self.s.probe.ask("dpi")["message_font"]["height"],
                                 "Button1 keeps the desktop's font")
                self.s.move_away()
                self.s.screenshot(f"seam-{ppi}-step1.png", w["rect"])

                # Button2's question shows its buttons in the order the program asked for.
                self.click(app, SEAM_BUTTON2_TEXT)
                box = app.wait_message("Button2's question")
                shown = sorted((c for c in box["children"] if c["visible"] and c["class"].lower() == "button"),
                               key=lambda c: c["rect"][0])
                self.assertEqual([c["text"] for c in shown], ["Cancel", "OK"], "the question's buttons, left to right")
                self.s.key("Escape")
                app.wait_no_message()

                # 2: Button2 hidden.
                self.click(app, "Step 2")
                self.wait_buttons(app, {"Step 2": (scaled(SEAM_BUTTON1_MOVED, ppi), True),
                                        SEAM_BUTTON2_TEXT: (scaled(SEAM_BUTTON2, ppi), False)}, "after step 2")

                # 3: Button2 shown again, and a second window.
                self.click(app, "Step 2")
                form2 = wait_for("the second window", lambda: self.form2(app))[0]
                self.wait_buttons(app, {"Step 2": (scaled(SEAM_BUTTON1_MOVED, ppi), True),
                                        SEAM_BUTTON2_TEXT: (scaled(SEAM_BUTTON2, ppi), True)}, "after step 3")
                self.wait_buttons(app, {"Form2 button": (scaled(SEAM_FORM2_BUTTON, ppi), True)},
                                  "the second window's button", hwnd=form2["hwnd"])
                self.s.screenshot(f"seam-{ppi}-step3.png", (0, 0, 1000, 500))

                # 4: the second window closed from code: hidden, the program goes on.
                self.click(app, "Step 2")
                wait_for("the second window to go", lambda: not self.form2(app))

                # 5: Button2 freed while shown; Button1 says so.
                self.click(app, "Step 2")
                self.wait_buttons(app, {"Done": (scaled(SEAM_BUTTON1_MOVED, ppi), True)}, "after step 5")
                # Where Button2 was, a click reaches nothing that is gone.
                ox, oy = app.main_window()["client"][:2]
                x, y, bw, bh = scaled(SEAM_BUTTON2, ppi)
                self.s.click(ox + x + bw // 2, oy + y + bh // 2)
                self.assertTrue(holds_for(lambda: not app.messages(), 0.7),
                                "a click where the freed button was opened something")

                self.close_and_expect(app)
                lines = log.read_text().splitlines()
                # Button2 went at step 5; the rest in the toolkit's order, the later window first.
                self.assertEqual([line for line in lines if line.startswith("free ")],
                                 ["free Button2", "free application object", "free Form2", "free Button1",
                                  "free Form1", "free Button1", "free back-end", "free screen object"])


if __name__ == "__main__":
    unittest.main()
