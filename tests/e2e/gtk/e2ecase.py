"""What the Linux end-to-end tests share: the program's expected look, one private
desktop per test module, and the checks of the window, the message and a clean run.

Environment:
    HB_EXE          the program under test (required: the build's hellobutton)
    HB_NORES_EXE    the build without the stored description (the cases that start it
                    skip, naming the variable, when it is not set; so for every test-only
                    build below)
    HB_BUTTONFONT_EXE, HB_ACCESSKEY_EXE, HB_LATIN1CAPTION_EXE
                    the builds from the test descriptions in tests/fixtures: Button1 with a
                    font of its own, with an access key in its caption, with a caption that
                    is not valid UTF-8
    HB_SEAM_EXE     the test-only program that changes its windows from code after they
                    are shown (tests/programs/seam)
    HB_RULES_EXE    the test-only program of the toolkit's rules: focus, messages that
                    hold every window, freeing, changes after showing (tests/programs/rules)
    HB_LABELS_EXE   the test-only program with labels beside buttons, the one that links
                    the label's code (tests/programs/labels)
    HB_CHECKBOXES_EXE  the test-only program with check boxes beside a button and a label
                    (tests/programs/checkboxes)
    HB_CHECKBOXES_NATIVE_MODALITY_EXE  the same on a core that lets input through while a
                    dialog is open, so that GTK's grab holds a click on a check box alone
    HB_RULES_NATIVE_MODALITY_EXE  the same on a core that lets input through while a
                    dialog is open, so that GTK's grab holds the rule alone
    HB_REFERENCE_EXE  the plain GTK reference program, bench/gtk_reference (required by
                    the soak, which measures it beside the program)
    HB_LOCPATH      compiled locales (es_ES.UTF-8, fr_FR.UTF-8) for the language checks
    HB_SCREENSHOTS  where PNG screenshots go (default build/linux/screenshots/e2e)
    HB_KEEP_SCRATCH keep the desktop's scratch folder (programs' standard error and
                    diagnostic logs, the services' output) for a look after a failure
"""

import os
import unittest
from pathlib import Path

import harness
from harness import HarnessError, find_all, holds_for, wait_for  # noqa: F401  (re-exported for the tests)
from waiting import BUTTON_TEXT, LAYOUT, MESSAGE_TEXT, PPIS, outgrown, title_for  # noqa: F401  (likewise)

# Every resolution at scale 1, and 96 at the doubled scale of a high-density screen.
RESOLUTIONS = [(ppi, 1) for ppi in PPIS] + [(96, 2)]

# The diagnostic log's account of the shutdown: the application object goes first and
# takes the window and its button with it, then the back-end, then the screen object.
FINALISATION = ["free application object", "free Form1", "free Button1", "free back-end", "free screen object"]
# And of the start: the screen object and the application object come before the back-end,
# which the log is set up before.
INITIALISATION = ["create screen object", "create application object"]

# GTK's accessible names for the message kinds that carry a symbol; a plain message is
# named after its title instead.
KIND_NAMES = {"Information", "Question", "Warning", "Error"}

# Warning lines on a program's standard error that say nothing about the program, each
# with the reason it is harmless. Empty: every GTK, GLib or other library warning fails.
HARMLESS_WARNINGS = [
    # (re.compile(r"..."), "why this line is not the program's fault"),
]

# Criticals end the program (and so fail the run) at the point where they happen; other
# GLib debugging flags the run asks for (gc-friendly, under the sanitizers) stay.
PROGRAM_ENV = {"G_DEBUG": ",".join(filter(None, [os.environ.get("G_DEBUG"), "fatal-criticals"]))}


def _required(variable, what):
    value = os.environ.get(variable)
    if not value:
        raise HarnessError(f"{variable} is not set: it names {what} (CTest sets it from the build)")
    return _existing(variable, value)


def _test_build(variable, what):
    """A test-only build of the program: the cases that start it skip, naming the variable,
    when it is not set (a module run by hand without it); CTest always sets it."""
    value = os.environ.get(variable)
    if not value:
        raise unittest.SkipTest(f"{variable} is not set: it names {what} (CTest sets it from the build)")
    return _existing(variable, value)


def _existing(variable, value):
    exe = Path(value)
    if not exe.is_file():
        raise HarnessError(f"{variable} names a missing file: {exe}")
    return exe


def program():
    return _required("HB_EXE", "the program under test")


def reference_program():
    """The plain GTK reference program (bench/gtk_reference), which shows the same window,
    button and message: what it does on this desktop, any GTK program does."""
    return _required("HB_REFERENCE_EXE", "the plain GTK reference program")


def nores_program():
    return _test_build("HB_NORES_EXE", "the build without the stored description")


def buttonfont_program():
    return _test_build("HB_BUTTONFONT_EXE", "the build whose Button1 has a font of its own")


def accesskey_program():
    return _test_build("HB_ACCESSKEY_EXE", "the build whose Button1 caption has an access key")


def latin1caption_program():
    return _test_build("HB_LATIN1CAPTION_EXE", "the build whose Button1 caption is not valid UTF-8")


def seam_program():
    return _test_build("HB_SEAM_EXE", "the test-only program that changes its windows from code")


def rules_program():
    return _test_build("HB_RULES_EXE", "the test-only program of the toolkit's rules")


def labels_program():
    return _required("HB_LABELS_EXE", "the test-only program with labels beside buttons")


def checkboxes_program():
    return _required("HB_CHECKBOXES_EXE", "the test-only program with check boxes")


# One desktop (Xvfb, D-Bus session, accessibility bus, openbox, xsettingsd) per module.
_desktop = None


def setUpModule():
    global _desktop
    _desktop = harness.Desktop()
    _desktop.start()


def set_up_wayland_module():
    """setUpModule of a module of WaylandCase tests: its one desktop runs a Wayland session."""
    global _desktop
    _desktop = harness.WaylandDesktop()
    _desktop.start()


def tearDownModule():
    global _desktop
    if _desktop:
        _desktop.close()
        _desktop = None


class E2ECase(unittest.TestCase):
    maxDiff = None

    @property
    def d(self):
        if _desktop is None:
            raise HarnessError("no desktop: the test module must import setUpModule/tearDownModule from e2ecase")
        return _desktop

    def launch(self, exe=None, scale=1, env=None, **kw):
        # One program at a time: whatever an earlier (maybe failed) step left running goes first.
        self.d.kill_all()
        app = self.d.launch(exe or program(), scale=scale, env={**PROGRAM_ENV, **(env or {})}, **kw)
        # Cleanups run last-in first-out: the program is ended before its output is read.
        self.addCleanup(self.assert_no_warnings, app)
        self.addCleanup(app.kill)
        return app

    def assert_no_warnings(self, app):
        lines = [line for line in app.warnings() if not any(p.search(line) for p, _ in HARMLESS_WARNINGS)]
        self.assertEqual(lines, [], f"{app.exe.name} printed warnings on its standard error")

    def assert_exit(self, app, code, how):
        self.assertEqual(app.exit_code(), code, f"exit code after {how}; standard error: {app.stderr()[-2000:]!r}")

    # -- the main window
    def the_frame(self, tree):
        frames = find_all(tree, "frame", "Form1")
        self.assertEqual(len(frames), 1, f"one frame 'Form1' expected in {tree}")
        return frames[0]

    def the_button(self, tree):
        buttons = find_all(self.the_frame(tree), "push button")
        self.assertEqual(len(buttons), 1, f"one push button expected in the window, got {buttons}")
        return buttons[0]

    def state(self, app):
        """What a person sees of the main window, for before/after comparisons."""
        w = app.main_window()
        tree = app.tree()
        frame = self.the_frame(tree)
        button = self.the_button(tree)
        return {
            "title": w["title"],
            "frame": w["frame"],
            "client": w["client"],
            "active window": self.d.x.active() == w["id"],
            "frame states": sorted(frame["states"] & {"active", "sensitive", "showing"}),
            "button": (button["name"], button["window"]),
            "button states": sorted(button["states"] & {"focused", "sensitive", "enabled", "showing"}),
            "messages": len(app.dialogs()),
        }

    def wait_state(self, app, expected, what):
        """Waits until the main window is back to `expected`, then compares (so that a
        difference is reported field by field)."""
        try:
            wait_for(what, lambda: self.state(app) == expected, timeout=5)
        except HarnessError:
            pass
        self.assertEqual(self.state(app), expected, what)

    def wait_button_focused(self, app, what):
        wait_for(what, lambda: "focused" in self.the_button(app.tree())["states"], timeout=5)

    def click_button(self, app):
        self.d.click(*app.to_screen(app.main_window(), self.the_button(app.tree())["window"]))

    # -- the message
    def wait_message(self, app, what):
        """Waits for the message: a window of the program's besides the main one, and an
        alert in the accessibility tree with its buttons shown. Returns (window, alert)."""
        window = app.wait_dialog(what)
        tree, alerts = app.wait_tree(f"{what} in the accessibility tree",
                                     lambda t: [a for a in find_all(t, "alert")
                                                if find_all(a, "push button", showing=True)])
        return window, alerts[0]

    def check_message(self, app, msg, title, ok="OK"):
        """The message shows exactly what a person expects, its one button labelled `ok`
        (the desktop's word for OK); returns that button."""
        window, alert = msg
        self.assertEqual(window["title"], title, "message title")
        self.assertIn("dialog", window["types"], f"the message is not a dialog window: {window}")
        self.assertEqual(window["transient_for"], app.main, "the message belongs to the main window")
        self.assertIn("modal", window["states"], f"the window manager does not see a modal window: {window}")
        return self.check_alert(app, alert, [MESSAGE_TEXT], ok)

    def check_alert(self, app, alert, texts, ok="OK"):
        """What the accessibility tree shows of the message, the same on every desktop: a
        plain modal alert with `texts` and one default button labelled `ok` (the desktop's
        word for OK); returns the button."""
        self.assertIn("modal", alert["states"], "the message is not modal")
        self.assertNotIn(alert["name"], KIND_NAMES, "the message is of a kind with a symbol, not a plain one")
        self.assertEqual(find_all(alert, "icon") + find_all(alert, "image"), [], "the message shows a symbol")
        shown = [n["name"] for n in find_all(alert, "label", showing=True) if n["name"]]
        self.assertEqual(shown, texts, "the message's text")
        buttons = find_all(alert, "push button", showing=True)
        self.assertEqual([b["name"] for b in buttons], [ok], f"exactly one button, {ok}")
        self.assertIn("is default", buttons[0]["states"], f"{ok} is not the default button")
        self.assertEqual(len(app.dialogs()), 1, f"more than one message: {app.dialogs()}")
        return buttons[0]

    def open_message(self, app, press):
        """Presses the button one of the ways a person can and returns the message."""
        if press == "click":
            self.click_button(app)
        elif press == "space":
            self.d.key("space")
        elif press == "enter":
            self.d.key("Return")
        elif press == "access-key":
            # Button1's access key in the test build whose caption is "&Button1 A&&B_c".
            self.d.key("alt+b")
        elif press == "tab-space":
            # The button is the window's only control: Tab keeps the focus on it.
            self.d.key("Tab")
            self.assertTrue(holds_for(lambda: "focused" in self.the_button(app.tree())["states"], 0.3),
                            "Tab took the focus away from the button")
            self.d.key("space")
        else:
            raise ValueError(f"unknown way to press the button: {press}")
        return self.wait_message(app, f"the message after pressing the button by {press}")

    def dismiss_message(self, app, msg, how):
        window, alert = msg
        if how == "ok-click":
            ok = find_all(alert, "push button", "OK", showing=True)
            self.assertTrue(ok, f"no OK button to click: {alert}")
            self.d.click(*app.to_screen(window, ok[0]["window"]))
        elif how == "enter":
            self.d.key("Return")
        elif how == "escape":
            self.d.key("Escape")
        elif how == "close-box":
            self.d.click(*self.d.close_box(window))
        elif how == "wm-close":
            self.d.wm_close(window["id"])
        else:
            raise ValueError(f"unknown way to dismiss the message: {how}")
        app.wait_no_dialog(f"the message to close after {how}")

    def press_and_dismiss(self, app, ways, shot):
        """Presses the button and dismisses its message each of `ways` (press, dismiss) in
        turn, with a screenshot of the first message; the window must come back exactly as
        it was every time."""
        before = self.state(app)
        for n, (press, dismiss) in enumerate(ways):
            with self.subTest(press=press, dismiss=dismiss):
                self.clear_messages(app)
                msg = self.open_message(app, press)
                self.check_message(app, msg, title_for(app.exe))
                if n == 0:
                    self.d.move_away()
                    self.d.screenshot(shot, self.outline(msg[0]))
                self.dismiss_message(app, msg, dismiss)
                self.wait_state(app, before, f"the window after pressing by {press} and dismissing by {dismiss}")
        self.clear_messages(app)

    def outline(self, window):
        """A window's rectangle on the screen, with what the window manager draws around it."""
        return window["frame"]

    def clear_messages(self, app):
        """Closes messages that a failed step left open, so that the next step starts clean."""
        for w in app.dialogs():
            self.d.wm_close(w["id"])
        app.wait_no_dialog("messages left open by an earlier step to close")

    # -- closing
    def assert_finalised(self, app, expected=FINALISATION):
        """The diagnostic log holds the process's whole life, from the screen object's
        creation to its release, with things freed in the toolkit's order."""
        lines = app.debug_log()
        self.assertEqual(lines[:len(INITIALISATION)], INITIALISATION, "the first lines of the log")
        self.assertEqual(lines[-1:], FINALISATION[-1:], "the last line of the log")
        freed = [line for line in lines if line.startswith("free ")]
        self.assertEqual(freed, expected, "the order things were freed in at shutdown")


class WaylandCase(E2ECase):
    """The same program and checks in the desktop's Wayland session (set_up_wayland_module),
    where the compositor, not X, shows the windows. What differs from X, and why:
    - The compositor places every window, the program cannot, and no client learns where:
      the tests read places from weston's scene graph (harness.WaylandApp) and judge the
      client area and the button inside the window, not the window's place on the screen.
    - GTK draws the decorations itself (client-side): the window's title bar, with its title
      and its close button, is part of the program's own accessibility tree, and the content
      panel beside it is the client area. There is no window manager to ask for a close.
    - A message is a toplevel whose parent the program names (xdg_toplevel.set_parent);
      there is no dialog type or modal hint for the compositor. Modality is GTK's own input
      grab: the tree's MODAL state, and clicks on the window under the message doing nothing.
    - The message draws its title in a title strip of its own, with no close button."""

    def content(self, tree):
        """The client area, as ((width, height), the button's rectangle in it): the panel
        that holds the button, beside the title bar GTK draws, in the window's coordinates."""
        frame = self.the_frame(tree)
        panels = [p for p in find_all(frame, "panel") if any(c["role"] == "push button" and c["name"] != "Close"
                                                              for c in p["children"])]
        self.assertEqual(len(panels), 1, f"one content panel holding the button expected in {frame}")
        px, py, pw, ph = panels[0]["window"]
        bx, by, bw, bh = self.the_button(tree)["window"]
        return (pw, ph), (bx - px, by - py, bw, bh)

    def close_button(self, tree):
        """The close button of the title bar GTK draws on the main window."""
        buttons = find_all(self.the_frame(tree), "push button", "Close", showing=True)
        self.assertEqual(len(buttons), 1, f"one close button expected in the window's title bar: {tree}")
        return buttons[0]

    def the_button(self, tree):
        buttons = [b for b in find_all(self.the_frame(tree), "push button") if b["name"] != "Close"]
        self.assertEqual(len(buttons), 1, f"one push button expected in the window, got {buttons}")
        return buttons[0]

    def state(self, app):
        w = app.main_window()
        tree = app.tree()
        frame = self.the_frame(tree)
        button = self.the_button(tree)
        return {
            "title": w["title"],
            "place": w["rect"],
            "frame states": sorted(frame["states"] & {"active", "sensitive", "showing"}),
            "content": self.content(tree),
            "button": button["name"],
            "button states": sorted(button["states"] & {"focused", "sensitive", "enabled", "showing"}),
            "messages": len(app.dialogs()),
        }

    def check_message(self, app, msg, title, ok="OK"):
        window, alert = msg
        self.assertEqual(window["title"], title, "message title")
        self.assertEqual(app.toplevels().get(window["id"], {}).get("parent"), app.main,
                         "the message's parent is the main window (xdg_toplevel.set_parent)")
        self.assertNotIn("active", self.the_frame(app.tree())["states"],
                         "the window under the message is still the active one")
        # With no title bar from the compositor, the message draws its title itself.
        return self.check_alert(app, alert, [title, MESSAGE_TEXT], ok)

    def outline(self, window):
        # GTK draws the decorations itself: the surface is all there is.
        return window["rect"]

    def dismiss_message(self, app, msg, how):
        if how == "space":
            # OK has the keyboard focus in the message.
            self.d.key("space")
        elif how == "ok-action":
            app.do_action("push button", "OK")
        else:
            return super().dismiss_message(app, msg, how)
        app.wait_no_dialog(f"the message to close after {how}")

    def clear_messages(self, app):
        if app.dialogs():
            self.d.key("Escape")
        app.wait_no_dialog("messages left open by an earlier step to close")

    def close_window(self, app, how):
        """Closes the main window by its own close button: a click, or the button's action
        in the accessibility tree (what a screen reader does)."""
        if how == "close-button":
            self.d.click(*app.to_screen(app.main_window(), self.close_button(app.tree())["window"]))
        elif how == "close-action":
            app.do_action("push button", "Close")
        else:
            raise ValueError(f"unknown way to close the window: {how}")
