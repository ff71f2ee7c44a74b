"""What the end-to-end tests share: the program's expected look, one Session
per test module, and checks of the window and of the message box.

Environment:
    HB_EXE          program under test (default build/windows/hellobutton.exe;
                    set but empty: the build has none, and the tests fail)
    HB_NORES_EXE    build without the stored layout (its tests skip if unset)
    HB_NOTASKDIALOG_EXE  build without the stored layout whose back-end acts as on a
                    system without the task dialog (its tests skip if unset)
    HB_BUTTONFONT_EXE  build whose Button1 sets a font of its own (its tests
                    skip if unset)
    HB_ACCESSKEY_EXE   build whose Button1 caption marks an access key, "&Button1 A&&B_c"
                    (its tests skip if unset)
    HB_SEAM_EXE     test-only program that changes its windows from code after they
                    are shown (its tests skip if unset)
    HB_RULES_EXE    test-only program of the toolkit's rules: focus, messages holding
                    every window, frees and changes after showing (its tests skip if unset)
    HB_LABELS_EXE   test-only program with labels beside buttons, the one that links the
                    label's code (its tests skip if unset)
    HB_CHECKBOXES_EXE  test-only program with check boxes beside a button and a label (its
                    tests skip if unset)
    HB_RULES_NATIVE_MODALITY_EXE  the same on a core that lets input through while a
                    dialog is open, so that the disabled windows hold the rule alone (its
                    tests skip if unset)
    HB_RULES_FEW_IDS_EXE  the same on a back-end with 16 control ids a window (its tests
                    skip if unset)
    HB_RULES_NATIVE_FOCUS_EXE  the same on a core that leaves the focus on a control
                    it hides, so that the default button Enter presses skips it alone (its
                    tests skip if unset)
    HB_REFERENCE_EXE  the plain-C reference program, bench/reference (default
                    build/windows/bench/reference/reference.exe): what Wine does for any
                    program, measured beside the program under test
    HB_PROBE_EXE    e2eprobe.exe (default build/windows/tests/e2e/e2eprobe.exe)
    HB_SCREENSHOTS  where PNG screenshots go
    HB_WINEPREFIX   the module's Wine prefix (default build/windows/e2e/wineprefix, made
                    on first use)
    HB_WINEPREFIX_TEMPLATE  a prefix that `harness.py prepare` made: the module's prefix is
                    made afresh as a copy of it (CTest gives each module its own copy, so
                    that modules run side by side)
"""

import os
import unittest
from pathlib import Path

import harness
from harness import HarnessError, holds_for, wait_for  # noqa: F401  (re-exported for the tests)
from waiting import BUTTON_TEXT, LAYOUT, MESSAGE_TEXT, PPIS, outgrown, title_for  # noqa: F401  (likewise)

MESSAGE_TEXT_ID = 0xFFFF
MESSAGE_ICON_ID = 0x440
WS_TABSTOP = 0x00010000


def program():
    """The program under test: HB_EXE, or the default build's hellobutton.exe
    when HB_EXE is not set at all. CTest sets it empty when the build has no
    hellobutton target, and that is an error: nothing else stands in for it."""
    value = os.environ.get("HB_EXE")
    if value == "":
        raise HarnessError("HB_EXE is empty: this build has no hellobutton target, so there is no program to test")
    exe = Path(value) if value is not None else harness.DEFAULT_BUILD / "hellobutton.exe"
    if not exe.is_file():
        raise HarnessError(f"program under test not found: {exe} (set HB_EXE)")
    return exe


def reference_program():
    """The plain-C reference program (bench/reference), which shows the same window, button
    and message: what it does under Wine, any program does. Never the program under test."""
    exe = Path(os.environ.get("HB_REFERENCE_EXE") or harness.DEFAULT_BUILD / "bench" / "reference" / "reference.exe")
    if not exe.is_file():
        raise HarnessError(f"reference program not found: {exe} (set HB_REFERENCE_EXE)")
    return exe


def test_build(variable, what):
    """A test-only build of the program named by an environment variable."""
    value = os.environ.get(variable)
    if not value:
        raise unittest.SkipTest(f"{variable} is not set: no build {what} to test")
    exe = Path(value)
    if not exe.is_file():
        raise HarnessError(f"{variable} names a missing file: {exe}")
    return exe


def nores_program():
    return test_build("HB_NORES_EXE", "without the stored layout")


def notaskdialog_program():
    return test_build("HB_NOTASKDIALOG_EXE", "without the task dialog")


def buttonfont_program():
    return test_build("HB_BUTTONFONT_EXE", "whose button sets its own font")


def accesskey_program():
    return test_build("HB_ACCESSKEY_EXE", "whose button caption marks an access key")


def seam_program():
    return test_build("HB_SEAM_EXE", "that changes its windows from code after they are shown")


def rules_program():
    return test_build("HB_RULES_EXE", "of the toolkit's rules (focus, modal messages, frees, changes)")


def rules_few_ids_program():
    return test_build("HB_RULES_FEW_IDS_EXE", "of the toolkit's rules with 16 control ids a window")


def labels_program():
    return test_build("HB_LABELS_EXE", "with labels beside buttons")


def checkboxes_program():
    return test_build("HB_CHECKBOXES_EXE", "with check boxes")


# The diagnostic log's account of the process's life: the screen object and the
# application object before the back-end, then at shutdown the application object with
# the window and its button, the back-end, and the screen object last.
INITIALISATION = ["create screen object", "create application object"]
FINALISATION = ["free application object", "free Form1", "free Button1", "free back-end", "free screen object"]


# One session (Xvfb, wineserver, probe) per test module.
_session = None


def setUpModule(**session):
    """Starts the module's session; `session` goes to harness.Session (a module that needs a
    Wine prefix of its own names it as prefix=...)."""
    global _session
    _session = harness.Session(**session)
    _session.start()


def tearDownModule():
    global _session
    if _session:
        _session.close()
        _session = None


class E2ECase(unittest.TestCase):
    maxDiff = None

    @property
    def s(self):
        if _session is None:
            raise HarnessError("no session: the test module must import setUpModule/tearDownModule from e2ecase")
        return _session

    def launch(self, exe=None, **kw):
        # One program at a time: whatever an earlier (maybe failed) step left
        # running goes first.
        self.s.kill_all()
        app = self.s.launch(exe or program(), **kw)
        self.addCleanup(app.kill)
        return app

    # -- the main window
    def the_button(self, window):
        buttons = [c for c in window["children"] if c["class"].lower() == "button"]
        self.assertEqual(len(buttons), 1, f"expected one button in the window, got {buttons}")
        return buttons[0]

    def state(self, app):
        """What a person sees of the main window, for before/after comparisons."""
        w = app.main_window()
        return {
            "title": w["title"],
            "rect": w["rect"],
            "client": w["client"],
            "enabled": w["enabled"],
            "children": [
                {k: c[k] for k in ("class", "id", "text", "rect", "visible", "enabled", "focused")}
                for c in w["children"]
            ],
        }

    def wait_state(self, app, expected, what):
        """Waits until the main window is back to `expected`, then compares
        (so a difference is reported field by field)."""
        try:
            wait_for(what, lambda: self.state(app) == expected, timeout=5)
        except HarnessError:
            pass
        self.assertEqual(self.state(app), expected, what)

    # -- the message box
    def check_message(self, app, msg, title):
        """The message box shows exactly what a person expects."""
        self.assertEqual(msg["class"], harness.MESSAGE_CLASS)
        self.assertEqual(msg["title"], title, "message title")
        self.assertEqual(msg["owner"], app.main, "the message is owned by the main window")
        kids = [c for c in msg["children"] if c["visible"]]
        texts = [c for c in kids if c["class"].lower() == "static" and c["id"] == MESSAGE_TEXT_ID]
        self.assertEqual(len(texts), 1, f"one message text expected, got {kids}")
        text = texts[0]
        self.assertEqual(text["text"], MESSAGE_TEXT)
        font = text.get("font") or {}
        if font.get("height"):
            line = abs(font["height"])
            height = text["rect"][3] - text["rect"][1]
            self.assertLess(height, 2 * line, f"the message text takes more than one line: {text}")
        buttons = [c for c in kids if c["class"].lower() == "button"]
        self.assertEqual([(b["text"], b["id"]) for b in buttons], [("OK", 1)], "exactly one OK button")
        self.assertTrue(buttons[0]["default"] or msg["default_id"] == 1, f"OK is not the default: {msg}")
        icons = [c for c in kids if c["class"].lower() == "static"
                 and (c["id"] == MESSAGE_ICON_ID or c.get("has_image"))]
        self.assertFalse([c for c in icons if c.get("has_image")], f"the message shows an icon: {icons}")
        self.assertFalse(app.main_window()["enabled"], "the main window stays enabled under the message")
        return buttons[0]

    def open_message(self, app, press):
        """Presses the button one of the ways a person can and returns the message box."""
        button = self.the_button(app.main_window())
        if press == "click":
            self.s.click_center(button["rect"])
        elif press == "space":
            self.s.key("space")
        elif press == "enter":
            self.s.key("Return")
        elif press == "tab-space":
            # The button is the only tab stop: Tab keeps the focus on it.
            self.s.key("Tab", "space")
        elif press == "access-key":
            # Button1's access key in the test build whose caption is "&Button1 A&&B_c".
            self.s.key("alt+b")
        else:
            raise ValueError(f"unknown way to press the button: {press}")
        msg = app.wait_message(f"the message box after pressing the button by {press}")
        app.sync()
        return app.window(msg["hwnd"], fonts=True) or msg

    def clear_messages(self, app):
        """Closes messages left open by a failed step, so the next step starts clean."""
        for m in app.messages():
            self.s.probe.ask(f"close {m['hwnd']}")
        app.wait_no_message()

    def dismiss_message(self, app, msg, how):
        if how == "ok-click":
            ok = [c for c in msg["children"] if c["class"].lower() == "button" and c["id"] == 1]
            self.assertTrue(ok, f"no OK button to click: {msg}")
            self.s.click_center(ok[0]["rect"])
        elif how == "enter":
            self.s.key("Return")
        elif how == "escape":
            self.s.key("Escape")
        elif how == "close-box":
            self.s.click(*self.s.closebox(msg["hwnd"]))
        else:
            raise ValueError(f"unknown way to dismiss the message: {how}")
        app.wait_no_message()

    def close_and_expect(self, app, code=0, how="posted WM_CLOSE"):
        if how == "posted WM_CLOSE":
            self.s.probe.ask(f"close {app.main}")
        self.assertEqual(app.exit_code(), code, f"exit code after {how}")
