"""A start that fails shows an error box instead of the window and ends with
exit code 217 whichever answer is given: a build without the stored layout,
and the real program when the system refuses to create its windows."""

import re
import unittest

import harness
from e2ecase import E2ECase, nores_program, program, setUpModule, tearDownModule, title_for  # noqa: F401

ERROR_TEXTS = [
    "Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. "
    "See the global variable RequireDerivedFormResource.",
    "Press OK to ignore and risk data corruption.",
    "Press Abort to kill the program.",
]
PRESS_TEXTS = ERROR_TEXTS[1:]

# The system's code and, if it has one, its text; or the note that it gave none.
SYSTEM_REASON = r"(system error [1-9][0-9]*(: .+)?|the system gave no error code)"


def reddish(px):
    r, g, b = px
    return r > 150 and g < 110 and b < 110


class ErrorBoxCase(E2ECase):

    def open_error_box(self, exe):
        app = self.launch(exe, expect=lambda w: w["class"] == harness.MESSAGE_CLASS,
                          what=f"the error box of {exe.name}")
        box = app.window(app.main, fonts=True)
        return app, box

    def box_text(self, box):
        kids = [c for c in box["children"] if c["visible"]]
        return "\n".join(c["text"] for c in kids if c["class"].lower() in ("static", "edit") and c["text"])

    def assert_texts_in_order(self, text, parts):
        pos = -1
        for part in parts:
            found = text.find(part, pos + 1)
            self.assertGreater(found, pos, f"{part!r} missing or out of order in the error text:\n{text}")
            pos = found

    def box_buttons(self, box):
        return sorted((c["id"], c["text"].replace("&", "")) for c in box["children"]
                      if c["visible"] and c["class"].lower() == "button")

    def answer(self, app, box, answer):
        button_id = {"OK": 1, "Abort": 3}[answer]
        button = [c for c in box["children"] if c["class"].lower() == "button" and c["id"] == button_id]
        self.assertTrue(button, f"no {answer} button: {box}")
        self.s.click_center(button[0]["rect"])
        self.assertEqual(app.exit_code(), 217, f"exit code after {answer}")


class ErrorBoxWithoutStoredLayout(ErrorBoxCase):

    @classmethod
    def setUpClass(cls):
        nores_program()  # skips these tests, before any start-up, when there is no such build

    def test_error_box_content(self):
        self.s.set_ppi(96)
        app, box = self.open_error_box(nores_program())
        self.assertEqual(box["title"], title_for(app.exe))
        self.assertFalse([w for w in app.windows() if w["title"] == "Form1"], "the main window showed")
        self.assert_texts_in_order(self.box_text(box), ERROR_TEXTS)
        self.assertEqual(self.box_buttons(box), [(1, "OK"), (3, "Abort")])
        # The error icon: an image shown in the box, and red where it is drawn.
        kids = [c for c in box["children"] if c["visible"]]
        icons = [c for c in kids if c["class"].lower() == "static" and c.get("has_image")]
        self.assertEqual(len(icons), 1, f"expected one icon, got {icons}")
        self.s.move_away()
        app.sync()
        self.s.screenshot("error-box-96.png", box["rect"])
        icon = self.s.pixels(icons[0]["rect"])
        red = sum(reddish(px) for px in icon.getdata())
        self.assertGreater(red, icon.width * icon.height // 5, "the icon is not the red error icon")

    def test_each_answer_exits_with_217(self):
        self.s.set_ppi(96)
        for answer in ("OK", "Abort"):
            with self.subTest(answer=answer):
                app, box = self.open_error_box(nores_program())
                self.answer(app, box, answer)


class ErrorBoxWhenTheSystemRefusesAWindow(ErrorBoxCase):
    """The system may refuse a window (a desktop out of handles does). The
    probe's WH_CBT hook refuses it here, inside the real program: instead of
    waiting for ever with no window, the program must say which window failed
    and why, leave no window behind, and end like any failed start."""

    # What is refused (class, parent class or "-", how many times), and the
    # start of the error text that names it.
    REFUSALS = [
        ("HelloButtonForm - 1", "cannot create the window of Form1 (TForm1): "),
        ("Button HelloButtonForm 1", "cannot create the window of Button1 (TButton) in Form1 (TForm1): "),
    ]

    def test_refused_window_shows_the_error_and_exits_with_217(self):
        self.s.set_ppi(96)
        for refusal, names in self.REFUSALS:
            for answer in ("OK", "Abort"):
                with self.subTest(refusal=refusal, answer=answer):
                    self.s.probe.ask(f"refuse {refusal}")
                    self.addCleanup(self.stop_refusing)
                    app, box = self.open_error_box(program())
                    self.assertEqual(self.stop_refusing(), 1, "the hook refused no window: the test proves nothing")
                    self.assertEqual(box["title"], title_for(app.exe))
                    self.assertEqual(box["owner"], 0, "the error box is owned by a window that never showed")
                    text = self.box_text(box)
                    self.assertRegex(text, "^" + re.escape(names) + SYSTEM_REASON + "\r?\n")
                    self.assert_texts_in_order(text, PRESS_TEXTS)
                    self.assertEqual(self.box_buttons(box), [(1, "OK"), (3, "Abort")])
                    classes = app.count()["top_level_classes"]
                    self.assertNotIn("HelloButtonForm", classes, "the half-made form window was left behind")
                    if answer == "OK":
                        self.s.move_away()
                        app.sync()
                        self.s.screenshot(f"error-box-refused-{refusal.split()[0].lower()}.png", box["rect"])
                    self.answer(app, box, answer)

    def stop_refusing(self):
        """Stops refusing; returns how many windows were refused (None if none was being refused)."""
        try:
            return self.s.probe.ask("refuse off")["refused"]
        except harness.HarnessError:
            return None


if __name__ == "__main__":
    unittest.main()
