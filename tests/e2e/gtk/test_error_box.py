"""A build without the stored description (hellobutton_nores) shows an error box at start
instead of the window (its kind, title, text, OK and Abort), and ends with exit code 217
whichever answer is given: Enter answers OK, the default, and Escape or the close box
answer Abort (the log says which)."""

import os
import signal
import unittest

from e2ecase import E2ECase, find_all, nores_program, setUpModule, tearDownModule, title_for  # noqa: F401

ERROR_TEXT = ("Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. "
              "See the global variable RequireDerivedFormResource.\n"
              "\n"
              "Press OK to ignore and risk data corruption.\n"
              "Press Abort to kill the program.")

# Nothing was created but the application object, so nothing else is freed.
FINALISATION = ["free application object", "free back-end", "free screen object"]


class ErrorBoxWithoutStoredDescription(E2ECase):

    def open_error_box(self, **launch):
        exe = nores_program()
        app = self.launch(exe, main=lambda w: "dialog" in w["types"], what=f"the error box of {exe.name}",
                          **launch)
        window = app.main_window()
        tree, alerts = app.wait_tree("the error box in the accessibility tree",
                                     lambda t: [a for a in find_all(t, "alert")
                                                if len(find_all(a, "push button", showing=True)) == 2])
        return app, window, alerts[0]

    def test_error_box_content(self):
        self.d.set_ppi(96)
        app, window, alert = self.open_error_box()
        self.assertEqual(window["title"], title_for(app.exe), "the error box's title")
        self.assertEqual(find_all(app.tree(), "frame"), [], "a window showed besides the error box")
        # GTK names a message after its kind: this is what tells the error kind apart.
        self.assertEqual(alert["name"], "Error", "the kind of the box")
        self.assertIn("modal", alert["states"])
        texts = [n["name"] for n in find_all(alert, "label", showing=True) if n["name"]]
        self.assertEqual(texts, [ERROR_TEXT], "the error text")
        buttons = sorted(b["name"] for b in find_all(alert, "push button", showing=True))
        self.assertEqual(buttons, ["Abort", "OK"])
        self.d.move_away()
        self.d.screenshot("error-box-96.png", window["frame"])

    def test_each_answer_exits_with_217(self):
        # OK is the default; Escape and the close box close the box without a button, which
        # answers its last button, Abort. The exit code is 217 either way: the log tells.
        self.d.set_ppi(96)
        for how, answer in [("click OK", "OK"), ("click Abort", "Abort"), ("Enter", "OK"), ("Escape", "Abort"),
                            ("close box", "Abort")]:
            with self.subTest(how=how):
                app, window, alert = self.open_error_box()
                self.d.screenshot(f"error-box-before-{how.replace(' ', '-')}.png", window["frame"])
                if how.startswith("click "):
                    button = find_all(alert, "push button", answer, showing=True)
                    self.assertEqual(len(button), 1, f"no {answer} button: {alert}")
                    self.d.click(*app.to_screen(window, button[0]["window"]))
                elif how == "close box":
                    self.d.click(*self.d.close_box(window))
                else:
                    self.d.key("Return" if how == "Enter" else how)
                self.assert_exit(app, 217, f"answering by {how}")
                self.assertIn(f"unhandled error: {answer}", app.debug_log(), "the answer the program saw")
                self.assert_finalised(app, FINALISATION)
    def test_sigterm_while_the_box_is_open_answers_abort_and_exits_with_217(self):
        # The end of the session closes the box without a button, which answers its last
        # button, Abort, as Escape does; the failed start then ends as on any answer.
        self.d.set_ppi(96)
        app, window, alert = self.open_error_box(wrapper=("env", "--default-signal=TERM"))
        os.kill(app.pid, signal.SIGTERM)
        self.assert_exit(app, 217, "SIGTERM with the error box open")
        log = app.debug_log()
        self.assertIn("unhandled error: Abort", log, "the answer the box was given")
        self.assertNotIn("unhandled error: OK", log, "the answer the box was given")
        self.assertIn("end of session: SIGTERM", log)
        self.assert_finalised(app, FINALISATION)


if __name__ == "__main__":
    unittest.main()
