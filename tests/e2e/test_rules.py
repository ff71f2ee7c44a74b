"""The toolkit's rules that every back-end keeps alike, on the real Windows executable: the
test-only program hellobutton_rules (tests/programs/rules) has one button for each. Where
the keyboard focus goes when its control is hidden or freed and when the window is
activated again; that a message holds every window of the program, not only its owner,
also with the core's part of that rule switched off (hellobutton_rules_native_modality);
that Enter on a hidden focused button presses no default button with the core's passing of
the focus switched off (hellobutton_rules_native_focus);
that a message stands over the window it was raised from, which is active again once it
is answered; that a disabled window and a button stored disabled show it and take no
input; that a window keeps the client size the program sets; that a button in its form's
font keeps a live font through two changes of the form's;
that a message shown after the main window was closed stays until it is answered, and the
program then ends with 0; that freeing the main window ends the program; and that a
change of the window's place, size and font, a button's family and a button added with a
tab order of its own reach the screen and the dialog manager after the window is shown."""

import unittest

from e2ecase import E2ECase, holds_for, rules_program, setUpModule, tearDownModule, test_build, wait_for  # noqa: F401
from e2ecase import MESSAGE_TEXT_ID
from waiting import RULES_ADDED as ADDED
from waiting import RULES_BUTTONS as BUTTONS
from waiting import RULES_CHANGED_CLIENT as CHANGED_CLIENT
from waiting import RULES_CHANGED_FONT_HEIGHT as CHANGED_FONT_HEIGHT
from waiting import RULES_CHANGED_PLACE as CHANGED_PLACE
from waiting import RULES_MONOSPACE as MONOSPACE
from waiting import RULES_SECOND_TITLE as SECOND_TITLE
from waiting import RULES_TITLE as TITLE
from waiting import ink_size, scaled
# The font files Wine draws those families from here: the prefix's Tahoma (fonts-wine)
# and the system's DejaVu.
FONT_FILES = {"Tahoma": "/usr/share/wine/fonts/tahoma.ttf",
              MONOSPACE: "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}


def drawn_width(family, pixels, text):
    """How wide the ink of `text` is, drawn black on white by FreeType in `family` at an em of
    `pixels` (what a LOGFONT height of -pixels asks for) from the same font file Wine uses,
    and measured as the screen is."""
    from PIL import Image, ImageDraw, ImageFont  # Debian's python3-pil
    image = Image.new("RGB", (pixels * len(text) + 20, 2 * pixels + 20), "white")
    ImageDraw.Draw(image).text((10, 10), text, font=ImageFont.truetype(FONT_FILES[family], pixels), fill="black")
    return ink_size(image)[0]


def native_modality_program():
    return test_build("HB_RULES_NATIVE_MODALITY_EXE",
                      "of the toolkit's rules whose core leaves modality to the back-end")


class RulesProgram:
    """Reading and driving hellobutton_rules under Wine."""

    def launch_rules(self, exe=None):
        return self.launch(exe or rules_program(), expect=lambda w: w["title"] == TITLE)

    def buttons(self, window):
        """A window's buttons by caption, as the probe reads them, in the windows' z-order:
        the order the dialog manager tabs through."""
        return {c["text"]: c for c in window["children"] if c["class"].lower() == "button"}

    def button(self, app, text, hwnd=None, fonts=False):
        w = app.window(hwnd or app.main, fonts=fonts)
        self.assertIsNotNone(w, f"the window of button {text!r} is not shown")
        found = self.buttons(w).get(text)
        self.assertIsNotNone(found, f"no button {text!r} in {[c['text'] for c in w['children']]}")
        return found

    def click(self, app, text, hwnd=None, may_end=False):
        """Clicks a button; unless the click may end the program, returns once it has been handled."""
        self.s.click_center(self.button(app, text, hwnd)["rect"])
        if not may_end:
            app.sync()

    def focused(self, app, hwnd=None):
        """The caption of the focused control of a window, or None."""
        w = app.window(hwnd or app.main)
        return next((c["text"] for c in w["children"] if c["focused"]), None) if w else None

    def wait_focus(self, app, text, what):
        try:
            wait_for(what, lambda: self.focused(app) == text, timeout=5)
        except Exception:
            pass
        self.assertEqual(self.focused(app), text, what)

    def second(self, app):
        return [w for w in app.windows() if w["title"] == SECOND_TITLE]

    def click_title_bar(self, window):
        l, t, r, _ = window["rect"]
        self.s.click((l + r) // 2, (t + window["client"][1]) // 2)

    def message_text(self, msg):
        texts = [c["text"] for c in msg["children"] if c["class"].lower() == "static" and c["id"] == MESSAGE_TEXT_ID]
        self.assertEqual(len(texts), 1, f"one message text expected in {msg}")
        return texts[0]

    def the_message(self, app, text, what):
        """Waits for the one message of the program and checks its text."""
        msg = app.wait_message(what)
        self.assertEqual(self.message_text(msg), text, what)
        return msg

    def label(self, button):
        """The ink of a button's label on screen, inside the focus rectangle the dialog
        manager draws around the focused button."""
        self.s.move_away()
        l, t, r, b = button["rect"]
        box = ink_size(self.s.pixels((l + 5, t + 5, r - 5, b - 5)))
        self.assertIsNotNone(box, f"no label drawn on {button['text']!r}")
        return box

    def open_second(self, app):
        self.click(app, "Second")
        return wait_for("the second window", lambda: self.second(app))[0]["hwnd"]

    def message_holds_every_window(self, app):
        """Row of modality: while the message of "Message" is open, a click on the second
        window's button and on either window's close box reaches nothing; once it is
        answered, the button takes clicks again."""
        second = self.open_second(app)
        self.assertEqual(self.button(app, "Other", second)["text"], "Other")
        self.click(app, "Message")
        msg = self.the_message(app, "Message pressed", "the message of Message")
        self.assertFalse(app.main_window()["enabled"], "the owner takes input under the message")
        self.assertFalse(app.window(second)["enabled"], "the second window takes input under the message")
        self.s.move_away()
        app.sync()
        self.s.screenshot("rules-modal.png", (0, 0, 800, 400))

        # A click on Other and on each window's close box reach nothing.
        self.click(app, "Other", second)
        self.s.click(*self.s.closebox(second))
        self.s.click(*self.s.closebox(app.main))
        app.sync()
        self.assertTrue(holds_for(lambda: len(app.messages()) == 1 and self.second(app)
                                  and app.window(app.main) is not None
                                  and self.button(app, "Other", second)["text"] == "Other", 0.8),
                        f"a window took input under the message: messages {app.messages()}, "
                        f"windows {app.windows_safe()}")
        self.dismiss_message(app, app.window(msg["hwnd"]), "ok-click")
        wait_for("the windows to take input again",
                 lambda: app.main_window()["enabled"] and app.window(second)["enabled"], timeout=5)
        self.click(app, "Other", second)
        wait_for("Other to count its press", lambda: self.button(app, "Other 1", second), timeout=5)


class TheToolkitsRules(RulesProgram, E2ECase):

    # 1
    def test_hiding_the_focused_button_passes_the_focus_on(self):
        self.s.set_ppi(96)
        app = self.launch_rules()
        self.assertEqual(self.focused(app), "Hide", "the first of the tab sequence has the focus when shown")
        self.click(app, "Hide")
        wait_for("Hide to go", lambda: not self.button(app, "Hide")["visible"], timeout=5)
        self.wait_focus(app, "Message", "the focus after hiding the focused Hide")
        # Space and Enter press the focused Message, neither the hidden Hide nor anything twice.
        for key, answer in (("space", "Return"), ("Return", "Escape")):
            with self.subTest(key=key):
                self.s.key(key)
                self.the_message(app, "Message pressed", f"the message after {key} on the window")
                self.assertTrue(holds_for(lambda: len(app.messages()) == 1, 0.7),
                                f"{key} opened more than one message: {app.messages()}")
                self.s.key(answer)
                app.wait_no_message()
                self.assertTrue(holds_for(lambda: not app.messages(), 0.5), f"a second message after {key}")
                self.wait_focus(app, "Message", "the focus after the message")
        self.assertFalse(self.button(app, "Hide")["visible"], "Hide came back")
        self.close_and_expect(app)

    # 2
    def test_a_message_holds_every_window(self):
        self.s.set_ppi(96)
        app = self.launch_rules()
        self.message_holds_every_window(app)
        self.close_and_expect(app)

    def test_every_close_box_works_again_once_the_message_is_answered(self):
        self.s.set_ppi(96)
        app = self.launch_rules()
        second = self.open_second(app)
        self.click(app, "Message")
        self.the_message(app, "Message pressed", "the message of Message")
        self.s.key("Return")
        app.wait_no_message()
        self.s.click(*self.s.closebox(second))
        wait_for("the second window to hide after its close box", lambda: not self.second(app), timeout=5)
        self.s.click(*self.s.closebox(app.main))
        self.assertEqual(app.exit_code(), 0, "exit code after the first window's close box")

    def test_a_message_stands_over_the_window_it_was_raised_from(self):
        self.s.set_ppi(96)
        app = self.launch_rules()
        second = self.open_second(app)
        for step in ("both windows shown", "the first window hidden"):
            with self.subTest(step):
                if step == "the first window hidden":
                    self.click(app, "Hide first", second)
                    wait_for("the first window to go", lambda: app.window(app.main) is None, timeout=5)
                self.click(app, "Say", second)
                msg = self.the_message(app, "Second says", f"the message of Say, {step}")
                self.assertEqual(msg["owner"], second, f"the message's owner window, {step}")
                self.s.key("Return")
                app.wait_no_message()
                try:
                    wait_for("the second window to be active again", lambda: app.window(second)["active"], timeout=5)
                except Exception:
                    pass
                self.assertTrue(app.window(second)["active"], f"the second window is not active after its message, "
                                f"{step}: {app.windows()}")
        # The first window is hidden: its close request, as the session would send it, ends the program.
        self.close_and_expect(app)

    def test_the_focused_button_hidden_from_another_window_passes_the_focus_on(self):
        self.s.set_ppi(96)
        app = self.launch_rules()
        # Clicked, "Second" has the first window's focus, which the window keeps for its
        # next activation while the second window is active.
        second = self.open_second(app)
        wait_for("the second window to be active", lambda: app.window(second)["active"], timeout=5)
        self.click(app, "Hide theirs", second)
        wait_for("Second to go", lambda: not self.button(app, "Second")["visible"], timeout=5)
        self.assertFalse(app.main_window()["active"], "the first window became active")
        self.click_title_bar(app.main_window())
        wait_for("the first window to be active again", lambda: app.main_window()["active"], timeout=5)
        self.wait_focus(app, "Bye", "the focus on the next button in tab order once the window is active again")
        self.close_and_expect(app)

    def test_a_window_keeps_the_client_size_the_program_sets(self):
        # "Shrink" asks for 150 x 100 at the descriptions' 120 pixels per inch, less than
        # the buttons reach.
        self.s.set_ppi(120)
        app = self.launch_rules()
        self.click(app, "Shrink")

        def client():
            l, t, r, b = app.main_window()["client"]
            return r - l, b - t
        try:
            wait_for("the window's new size", lambda: client() == (150, 100), timeout=5)
        except Exception:
            pass
        self.assertEqual(client(), (150, 100), "the client size the program set")
        self.close_and_expect(app)

    def test_a_disabled_window_is_shown_disabled_and_takes_no_input(self):
        self.s.set_ppi(96)
        app = self.launch_rules()
        second = self.open_second(app)
        self.click(app, "Toggle")
        wait_for("the second window to be disabled", lambda: not app.window(second)["enabled"], timeout=5)
        self.click(app, "Other", second)
        self.s.click(*self.s.closebox(second))
        app.sync()
        self.assertTrue(holds_for(lambda: self.second(app) and self.button(app, "Other", second)["text"] == "Other"
                                  and not app.window(second)["enabled"], 0.8),
                        f"the disabled window took input: {app.windows_safe()}")
        self.click(app, "Toggle")
        wait_for("the second window to be enabled again", lambda: app.window(second)["enabled"], timeout=5)
        self.click(app, "Other", second)
        wait_for("Other to count its press", lambda: self.button(app, "Other 1", second), timeout=5)
        self.close_and_expect(app)

    def test_a_button_stored_disabled_is_shown_disabled_and_does_nothing(self):
        self.s.set_ppi(96)
        app = self.launch_rules()
        self.assertFalse(self.button(app, "Off")["enabled"], "Off is shown enabled")
        self.click(app, "Off")
        self.assertTrue(holds_for(lambda: not app.messages(), 0.7), "a click on the disabled Off showed its message")
        self.close_and_expect(app)

    def test_a_button_in_its_forms_font_keeps_a_live_font_through_two_changes_of_it(self):
        # "Same font" sets the second window's font, Tahoma 14 pixels high at 120 pixels per
        # inch, as its own; "Fonts" changes the window's font twice. Each button must still
        # draw with a font the system can describe: the window's font before its last change
        # is gone by then.
        self.s.set_ppi(120)
        app = self.launch_rules()
        second = self.open_second(app)

        def fonts():
            return {c["text"]: c["font"] for c in app.window(second, fonts=True)["children"]
                    if c["class"].lower() == "button"}
        same = fonts()["Same font"]
        self.assertEqual((same.get("face"), same.get("height")), ("Tahoma", -14), f"Same font draws with {same}")
        self.click(app, "Fonts", second)
        wait_for("Other in the window's new font", lambda: fonts()["Other"].get("height") == -22, timeout=5)
        for text, font in fonts().items():
            self.assertTrue(font["answered"] and not font["system_font"] and font.get("face"),
                            f"{text} draws with a font the system cannot describe: {font}")
        self.assertEqual((fonts()["Same font"]["face"], fonts()["Same font"]["height"]), ("Tahoma", -14),
                         "Same font keeps its own font")
        self.close_and_expect(app)

    # 3
    def test_a_message_after_closing_stays_until_answered(self):
        self.s.set_ppi(96)
        for answer in ("enter", "ok-click"):
            with self.subTest(answer=answer):
                app = self.launch_rules()
                self.click(app, "Bye", may_end=True)
                msg = self.the_message(app, "bye", "the message shown after closing the main window")
                self.assertTrue(holds_for(lambda: [m["hwnd"] for m in app.messages()] == [msg["hwnd"]], 1.0),
                                f"the message went by itself; exit code {app.proc.poll()}")
                if answer == "enter":
                    self.s.move_away()
                    app.sync()
                    self.s.screenshot("rules-bye.png", msg["rect"])
                self.assertIsNone(app.proc.poll(), "the program ended under its message")
                if answer == "enter":
                    self.s.key("Return")
                else:
                    ok = [c for c in msg["children"] if c["class"].lower() == "button" and c["id"] == 1]
                    self.assertTrue(ok, f"no OK button in {msg}")
                    self.s.click_center(ok[0]["rect"])
                self.assertEqual(app.exit_code(), 0, f"exit code after answering bye by {answer}")

    # 4
    def test_freeing_the_focused_button_and_the_main_window(self):
        self.s.set_ppi(96)
        with self.subTest("Free"):
            app = self.launch_rules()
            # The second window is there to be activated in between.
            self.click(app, "Second")
            second = wait_for("the second window", lambda: self.second(app))[0]
            self.click(app, "Free")
            wait_for("Free to go", lambda: "Free" not in self.buttons(app.main_window()), timeout=5)
            self.wait_focus(app, "Change", "the focus after freeing the focused Free")

            self.click_title_bar(app.window(second["hwnd"]))
            wait_for("the second window to be active", lambda: app.window(second["hwnd"])["active"], timeout=5)
            self.assertFalse(app.main_window()["active"])
            self.click_title_bar(app.main_window())
            wait_for("the window to be active again", lambda: app.main_window()["active"], timeout=5)
            self.wait_focus(app, "Change", "the focus after the window was activated again")

            # Space presses Change: the window takes its new size and the new button.
            self.s.key("space")
            wait_for("Change's new button", lambda: "Added" in self.buttons(app.main_window()), timeout=5)
            l, t, r, b = app.main_window()["client"]
            self.assertEqual((r - l, b - t), scaled(CHANGED_CLIENT, 96), "the client size after Change")
            self.close_and_expect(app)

        with self.subTest("Quit"):
            app = self.launch_rules()
            self.click(app, "Quit", may_end=True)
            self.assertEqual(app.exit_code(), 0, "exit code after freeing the main window")

    # 5
    def test_window_changes_after_showing_at_144(self):
        ppi = 144
        self.s.set_ppi(ppi)
        message_font = self.s.probe.ask("dpi")["message_font"]
        app = self.launch_rules()
        w = app.main_window(fonts=True)
        self.assertEqual(list(self.buttons(w)), BUTTONS, "the buttons in the dialog manager's order")
        hide_before = self.label(self.button(app, "Hide"))
        self.assertEqual(self.button(app, "Hide", fonts=True)["font"]["height"], message_font["height"],
                         "Hide's font before the change")

        self.click(app, "Change")
        expected_client = scaled(CHANGED_CLIENT, ppi)

        def changed():
            m = app.main_window()
            l, t, r, b = m["client"]
            return (tuple(m["rect"][:2]) == CHANGED_PLACE and (r - l, b - t) == expected_client
                    and "Added" in self.buttons(m))
        try:
            wait_for("the window's new place, size and button", changed, timeout=5)
        except Exception:
            pass
        w = app.main_window(fonts=True)
        l, t, r, b = w["client"]
        self.assertEqual((tuple(w["rect"][:2]), (r - l, b - t)), (CHANGED_PLACE, expected_client),
                         "the window's outer top-left corner and client size after Change")
        buttons = self.buttons(w)
        x, y, rx, by = buttons["Added"]["rect_in_parent"]
        self.assertEqual((x, y, rx - x, by - y), scaled(ADDED, ppi), "Added's rectangle in the client area")
        self.assertTrue(buttons["Added"]["visible"] and buttons["Added"]["enabled"], "Added is shown")
        self.assertEqual(list(buttons), ["Hide", "Added", *BUTTONS[1:]],
                         "Added in the dialog manager's order: after Hide, before Message")

        # The fonts: the window's new height in every button, the family of Message's own,
        # and each one alive (the system still describes it) while a button draws with it.
        height = -round(-CHANGED_FONT_HEIGHT * ppi / 120)
        fonts = {text: c["font"] for text, c in buttons.items()}
        for text, f in fonts.items():
            self.assertTrue(f["answered"] and not f["system_font"] and f["face"], f"{text} draws with {f}")
        self.assertEqual({text: (f["face"], f["height"]) for text, f in fonts.items()},
                         {text: (MONOSPACE if text == "Message" else message_font["face"], height)
                          for text in buttons}, "each button's font after Change")
        self.s.move_away()
        app.sync()
        self.s.screenshot(f"rules-{ppi}-changed.png", w["rect"])

        # On screen: Hide's label is larger, Message's as wide as the monospace family
        # draws it and not as the window's family would.
        hide_after = self.label(buttons["Hide"])
        self.assertTrue(hide_after[0] > hide_before[0] and hide_after[1] > hide_before[1],
                        f"Hide's label (width, height) was {hide_before} and is {hide_after}")
        message_width = self.label(buttons["Message"])[0]
        mono, form = drawn_width(MONOSPACE, -height, "Message"), drawn_width(message_font["face"], -height, "Message")
        self.assertLess(abs(message_width - mono), abs(message_width - form),
                        f"Message's label is {message_width} wide: {mono} in {MONOSPACE}, {form} in "
                        f"{message_font['face']}")

        # The focus was put on Hide; Tab goes where the tab order says, to Added.
        self.wait_focus(app, "Hide", "the focus after Change")
        self.s.key("Tab")
        self.wait_focus(app, "Added", "the focus after Tab from Hide")
        self.s.key("space")
        wait_for("Added to say it was pressed", lambda: "Added pressed" in self.buttons(app.main_window()), timeout=5)
        self.assertTrue(holds_for(lambda: not app.messages(), 0.3), "Space on Added opened a message")
        self.close_and_expect(app)


class NativeFocus(RulesProgram, E2ECase):
    """The same program on a core that leaves the focus on a control it hides
    (toolkit_core_without_focus_passing): Enter on the hidden focused button presses
    nothing, since no button is a default of its own; the dialog manager's default push
    button (DM_GETDEFID) would have pressed the first one shown."""

    def test_enter_presses_no_default_button(self):
        self.s.set_ppi(96)
        app = self.launch_rules(test_build("HB_RULES_NATIVE_FOCUS_EXE",
                                           "of the toolkit's rules whose core leaves the focus where it is"))
        self.click(app, "Hide")
        wait_for("Hide to go", lambda: not self.button(app, "Hide")["visible"], timeout=5)
        self.s.key("Return")
        self.assertTrue(holds_for(lambda: not app.messages(), 0.5),
                        f"Enter pressed a button the focus was not on: {app.messages()}")
        self.close_and_expect(app)


class NativeModality(RulesProgram, E2ECase):
    """The same program on a core that lets input through while a dialog is open
    (toolkit_core_without_modality): the windows the message disables hold the rule alone."""

    def test_the_disabled_windows_alone_hold_every_window_under_a_message(self):
        self.s.set_ppi(96)
        app = self.launch_rules(native_modality_program())
        self.message_holds_every_window(app)
        self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
