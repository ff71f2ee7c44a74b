"""The program built with AddressSanitizer and LeakSanitizer (the linux-asan build) goes
through its main paths without a memory error and without leaking: the window at one
resolution, a click on the button and the message dismissed, a close; and the error box
of the build without the stored description, answered once. It runs only in that build,
which runs test_seam and test_end_of_session too.

A leak makes the sanitizer end the program with exit code 23 and its report on
standard error, so both the exit code and the report are checked. The suppressions
(lsan.supp) name system libraries only: a leak in the program's own code fails here."""

import os
import unittest
from pathlib import Path

import e2ecase
from e2ecase import (LAYOUT, E2ECase, HarnessError, find_all, nores_program, program,  # noqa: F401
                     tearDownModule, title_for)

# A sanitized program starts and draws more slowly.
TIMEOUT = 60.0
SANITIZER_REPORT = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def setUpModule():
    # The build and the sanitizer's options are checked before the desktop starts: a run
    # without them would pass without having looked for a leak.
    for exe in (program(), nores_program()):
        if b"__asan_init" not in Path(exe).read_bytes():
            raise HarnessError(f"{exe} is not built with AddressSanitizer: build the linux-asan preset")
    if "detect_leaks=1" not in os.environ.get("ASAN_OPTIONS", ""):
        raise HarnessError(f"leak detection is off: ASAN_OPTIONS={os.environ.get('ASAN_OPTIONS')!r}")
    e2ecase.setUpModule()


class NoLeaks(E2ECase):

    def assert_clean_exit(self, app, code, how):
        exit_code = app.exit_code(TIMEOUT)
        report = [line for line in app.stderr().splitlines() if line.startswith(SANITIZER_REPORT)]
        self.assertEqual((exit_code, report), (code, []),
                         f"exit code and sanitizer report after {how}:\n{app.stderr()[-6000:]}")

    def test_window_message_and_close(self):
        self.d.set_ppi(144)
        app = self.launch(timeout=TIMEOUT)
        (cw, ch), rect = LAYOUT[144]
        self.assertEqual(app.main_window()["client"][2:], (cw, ch), "client size")
        self.assertEqual(self.the_button(app.tree())["window"], rect, "button rectangle")
        self.wait_button_focused(app, "the focus on the button")
        self.d.screenshot("sanitized-window-144.png", app.main_window()["frame"])
        msg = self.open_message(app, "click")
        self.check_message(app, msg, title_for(app.exe))
        self.d.screenshot("sanitized-message-144.png", msg[0]["frame"])
        self.dismiss_message(app, msg, "ok-click")
        self.wait_button_focused(app, "the focus back on the button")
        self.d.wm_close(app.main)
        self.assert_clean_exit(app, 0, "closing the window")
        self.assert_finalised(app)

    def test_error_box_answered(self):
        self.d.set_ppi(96)
        exe = nores_program()
        app = self.launch(exe, main=lambda w: "dialog" in w["types"], what=f"the error box of {exe.name}",
                          timeout=TIMEOUT)
        window = app.main_window()
        _, alerts = app.wait_tree("the error box's buttons",
                                  lambda t: find_all(t, "push button", "OK", showing=True), timeout=TIMEOUT)
        self.d.screenshot("sanitized-error-box.png", window["frame"])
        self.d.click(*app.to_screen(window, alerts[0]["window"]))
        self.assert_clean_exit(app, 217, "answering OK")


if __name__ == "__main__":
    unittest.main()
