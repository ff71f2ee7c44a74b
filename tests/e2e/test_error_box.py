"""A start that fails shows an error box instead of the window and ends with
exit code 217 whichever answer is given: a build without the stored layout,
and the real program when the system refuses to create its windows.

The error box is answered with Enter (OK, the default), Escape and its close box (Abort,
the last button), told apart by the log; the error text must reach the box with CR LF
line breaks. The probe's `refuse CLASS` makes the system refuse windows of a class, as a
desktop out of handles would; refused the plain message box itself (`refuse #32770`), the
program must report the system's reason rather than take it for an OK. The cases of the
build without the stored layout skip unless HB_NORES_EXE names it."""

import re
import tempfile
import unittest
from pathlib import Path

import harness
from e2ecase import (E2ECase, nores_program, notaskdialog_program, program, setUpModule, tearDownModule, title_for,  # noqa: F401
                     wait_for)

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

    def open_error_box(self, exe, args=()):
        app = self.launch(exe, args=args, expect=lambda w: w["class"] == harness.MESSAGE_CLASS,
                          what=f"the error box of {exe.name}")
        box = app.window(app.main, fonts=True)
        return app, box

    def box_text(self, box):
        kids = [c for c in box["children"] if c["visible"]]
        return "\n".join(c["text"] for c in kids if c["class"].lower() in ("static", "edit") and c["text"])

    def assert_windows_line_breaks(self, box):
        """Windows breaks a dialog's lines at CR LF: the error's own text, with its blank
        line before the two Press lines, reaches the box with CR LF and never a lone LF."""
        texts = [c["text"] for c in box["children"] if "Press Abort" in c["text"]]
        self.assertEqual(len(texts), 1, f"one text holding the error: {box}")
        self.assertGreaterEqual(texts[0].count("\r\n"), 3, f"line breaks as CR LF: {texts[0]!r}")
        self.assertNotRegex(texts[0], "(?<!\r)\n|\r(?!\n)", f"a line break that is not CR LF: {texts[0]!r}")

    def assert_texts_in_order(self, text, parts):
        pos = -1
        for part in parts:
            found = text.find(part, pos + 1)
            self.assertGreater(found, pos, f"{part!r} missing or out of order in the error text:\n{text}")
            pos = found

    def box_buttons(self, box):
        """The box's buttons as a person reads them, left to right."""
        buttons = [c for c in box["children"] if c["visible"] and c["class"].lower() == "button"]
        return [c["text"].replace("&", "") for c in sorted(buttons, key=lambda c: c["rect"][0])]

    def answer(self, app, box, answer):
        button = [c for c in box["children"] if c["class"].lower() == "button" and c["text"].replace("&", "") == answer]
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
        self.assert_windows_line_breaks(box)
        self.assertEqual(self.box_buttons(box), ["OK", "Abort"])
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

    def test_keys_and_the_close_box_answer_as_on_every_desktop(self):
        # Enter answers the default, OK; Escape and the close box close the box without a
        # button, which answers Abort, the last one. The exit code is 217 either way, so
        # the diagnostic log tells the answers apart.
        self.s.set_ppi(96)
        for how, answer in (("Return", "OK"), ("Escape", "Abort"), ("close box", "Abort")):
            with self.subTest(how=how), tempfile.TemporaryDirectory(prefix="hb-e2e-log-") as tmp:
                log = Path(tmp) / "debug.log"
                app, box = self.open_error_box(nores_program(), args=["--debug-log=Z:" + str(log).replace("/", "\\")])
                if how == "close box":
                    self.s.click(*self.s.closebox(box["hwnd"]))
                else:
                    self.s.key(how)
                self.assertEqual(app.exit_code(), 217, f"exit code after {how}")
                answers = [line for line in log.read_text().splitlines() if line.startswith("unhandled error")]
                self.assertEqual(answers, [f"unhandled error: {answer}"], f"the answer {how} gave")


class ErrorBoxWithoutTheTaskDialog(ErrorBoxCase):
    """Where the system has no task dialog (no common-controls-6 manifest on Windows), the
    error box is the system's message box with buttons of its own: OK and Cancel, since no
    message box shows OK and Abort. Cancel, Escape and the close box close it without a
    button the error offered, which answers Abort, the last one."""

    @classmethod
    def setUpClass(cls):
        notaskdialog_program()  # skips these tests when there is no such build

    def test_each_way_of_answering(self):
        self.s.set_ppi(96)
        for how, answer in (("OK", "OK"), ("Cancel", "Abort"), ("Return", "OK"), ("Escape", "Abort"),
                            ("close box", "Abort")):
            with self.subTest(how=how), tempfile.TemporaryDirectory(prefix="hb-e2e-log-") as tmp:
                log = Path(tmp) / "debug.log"
                app, box = self.open_error_box(notaskdialog_program(),
                                               args=["--debug-log=Z:" + str(log).replace("/", "\\")])
                self.assertEqual(self.box_buttons(box), ["OK", "Cancel"], "the message box's own buttons")
                self.assert_texts_in_order(self.box_text(box), ERROR_TEXTS)
                if how == "close box":
                    self.s.click(*self.s.closebox(box["hwnd"]))
                elif how in ("OK", "Cancel"):
                    button = [c for c in box["children"]
                              if c["class"].lower() == "button" and c["text"].replace("&", "") == how]
                    self.s.click_center(button[0]["rect"])
                else:
                    self.s.key(how)
                self.assertEqual(app.exit_code(), 217, f"exit code after {how}")
                answers = [line for line in log.read_text().splitlines() if line.startswith("unhandled error")]
                self.assertEqual(answers, [f"unhandled error: {answer}"], f"the answer {how} gave")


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
                    self.assertRegex(text, "^" + re.escape(names) + SYSTEM_REASON + "\r\n")
                    self.assert_windows_line_breaks(box)
                    self.assert_texts_in_order(text, PRESS_TEXTS)
                    self.assertEqual(self.box_buttons(box), ["OK", "Abort"])
                    classes = app.count()["top_level_classes"]
                    self.assertNotIn("HelloButtonForm", classes, "the half-made form window was left behind")
                    if answer == "OK":
                        self.s.move_away()
                        app.sync()
                        self.s.screenshot(f"error-box-refused-{refusal.split()[0].lower()}.png", box["rect"])
                    self.answer(app, box, answer)

    def test_a_refused_message_is_reported_and_the_program_goes_on(self):
        # The message box may be refused too. The click's handler then fails with the
        # system's reason, which the program reports (here only in its log, since the box
        # that reports it is refused as well) instead of carrying on as if OK had been
        # pressed; the next click shows the message as ever.
        self.s.set_ppi(96)
        with tempfile.TemporaryDirectory(prefix="hb-e2e-log-") as tmp:
            log = Path(tmp) / "debug.log"
            app = self.launch(program(), args=["--debug-log=Z:" + str(log).replace("/", "\\")])
            self.s.probe.ask(f"refuse {harness.MESSAGE_CLASS} - 3")
            self.addCleanup(self.stop_refusing)
            self.s.click_center(self.the_button(app.main_window())["rect"])
            failure = 'error in an event handler: cannot show the message box "hellobutton": '
            lines = wait_for("the failure in the log", lambda: [line for line in log.read_text().splitlines()
                                                                if line.startswith(failure)])
            self.assertRegex(lines[0][len(failure):], "^" + SYSTEM_REASON + "$")
            app.sync()
            self.assertEqual(self.stop_refusing(), 3, "the message, its error box and the plain report")
            self.assertIn("the error report failed: cannot show the message box", log.read_text())
            self.check_message(app, self.open_message(app, "click"), "hellobutton")
            self.dismiss_message(app, app.messages()[0], "enter")
            self.close_and_expect(app)

    def stop_refusing(self):
        """Stops refusing; returns how many windows were refused (None if none was being refused)."""
        try:
            return self.s.probe.ask("refuse off")["refused"]
        except harness.HarnessError:
            return None


if __name__ == "__main__":
    unittest.main()
