"""A build without the stored layout shows an error box at start instead of
the window, and ends with exit code 217 whichever answer is given."""

import unittest

import e2ecase
import harness
from e2ecase import E2ECase, nores_program, tearDownModule, title_for  # noqa: F401

ERROR_TEXTS = [
    "Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. "
    "See the global variable RequireDerivedFormResource.",
    "Press OK to ignore and risk data corruption.",
    "Press Abort to kill the program.",
]


def setUpModule():
    nores_program()  # skips the whole module, before any start-up, when there is no such build
    e2ecase.setUpModule()


def reddish(px):
    r, g, b = px
    return r > 150 and g < 110 and b < 110


class ErrorBoxWithoutStoredLayout(E2ECase):

    def open_error_box(self):
        exe = nores_program()
        app = self.launch(exe, expect=lambda w: w["class"] == harness.MESSAGE_CLASS,
                          what=f"the error box of {exe.name}")
        box = app.window(app.main, fonts=True)
        return app, box

    def test_error_box_content(self):
        self.s.set_ppi(96)
        app, box = self.open_error_box()
        self.assertEqual(box["title"], title_for(app.exe))
        self.assertFalse([w for w in app.windows() if w["title"] == "Form1"], "the main window showed")
        kids = [c for c in box["children"] if c["visible"]]
        text = "\n".join(c["text"] for c in kids if c["class"].lower() in ("static", "edit") and c["text"])
        pos = -1
        for part in ERROR_TEXTS:
            found = text.find(part, pos + 1)
            self.assertGreater(found, pos, f"{part!r} missing or out of order in the error text:\n{text}")
            pos = found
        buttons = sorted((c["id"], c["text"].replace("&", "")) for c in kids if c["class"].lower() == "button")
        self.assertEqual(buttons, [(1, "OK"), (3, "Abort")])
        # The error icon: an image shown in the box, and red where it is drawn.
        icons = [c for c in kids if c["class"].lower() == "static" and c.get("has_image")]
        self.assertEqual(len(icons), 1, f"expected one icon, got {icons}")
        self.s.move_away()
        app.sync()
        self.s.screenshot("error-box-96.png", box["rect"])
        w, h, rows = self.s.pixels(icons[0]["rect"])
        red = sum(reddish(px) for row in rows for px in row)
        self.assertGreater(red, w * h // 5, "the icon is not the red error icon")

    def test_each_answer_exits_with_217(self):
        self.s.set_ppi(96)
        for answer, button_id in (("OK", 1), ("Abort", 3)):
            with self.subTest(answer=answer):
                app, box = self.open_error_box()
                button = [c for c in box["children"] if c["class"].lower() == "button" and c["id"] == button_id]
                self.assertTrue(button, f"no {answer} button: {box}")
                self.s.click_center(button[0]["rect"])
                self.assertEqual(app.exit_code(), 217, f"exit code after {answer}")


if __name__ == "__main__":
    unittest.main()
