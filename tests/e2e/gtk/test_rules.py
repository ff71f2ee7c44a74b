"""The toolkit's rules that every system keeps alike, on the real program: the test-only
program hellobutton_rules (tests/programs/rules) hides, frees and changes its own buttons,
opens a second window and shows messages, one thing per button. Where the keyboard focus
goes (read as the FOCUSED state in the accessibility tree, and pressed with real keys),
that a message holds every window of the program, that a message shown while the program
ends stays until it is answered, what freeing a button or the window does, and changes
made from code after showing (the window's place and size, fonts, a button added and given
its tab place)."""

import subprocess
import unittest

from e2ecase import E2ECase, _required, find_all, holds_for, rules_program, setUpModule, tearDownModule, wait_for  # noqa: F401,E501
from test_window import expected_ink_width
from waiting import RULES_ADDED as ADDED
from waiting import RULES_BUTTONS as BUTTONS
from waiting import RULES_CHANGE as CHANGE
from waiting import RULES_CHANGED_CLIENT as CHANGED_CLIENT
from waiting import RULES_CHANGED_FONT_HEIGHT
from waiting import RULES_CHANGED_PLACE as CHANGED_PLACE
from waiting import RULES_HIDE as HIDE
from waiting import RULES_MESSAGE as MESSAGE
from waiting import RULES_MONOSPACE as MONO
from waiting import RULES_SECOND_TITLE as SECOND_TITLE
from waiting import RULES_TITLE as MAIN_TITLE
from waiting import ink_box, scaled, title_for

# The form's new font height, as the size of its characters in pixels.
CHANGED_FONT = -RULES_CHANGED_FONT_HEIGHT
# The desktop's font on X: GTK's "Sans 10", in points.
DESKTOP_POINTS = 10


def dark_columns(image):
    """The columns of an image that hold dark pixels (text), counted from the first."""
    width, height = image.size
    pixels = image.load()
    columns = [x for x in range(width) if any(sum(pixels[x, y][:3]) < 3 * 128 for y in range(height))]
    return {x - columns[0] for x in columns} if columns else set()


def drawn_columns(family, pixels, text):
    """The dark columns of `text` drawn in the font file fontconfig picks for `family`, at
    an em of `pixels`: where its letters stand and where the gaps between them are, which
    tell a family whose letters share one width from one whose letters do not, even where
    the whole text is as wide in both."""
    from PIL import Image, ImageDraw, ImageFont
    path = subprocess.run(["fc-match", "-f", "%{file}", family], stdout=subprocess.PIPE, check=True,
                          timeout=10).stdout.decode()
    font = ImageFont.truetype(path, pixels)
    image = Image.new("RGB", (pixels * len(text) * 2, pixels * 3), "white")
    ImageDraw.Draw(image).text((pixels, pixels), text, font=font, fill="black")
    return dark_columns(image)


def column_distance(shown, drawn):
    """How many columns differ between two sets of dark columns, at the best of a few
    pixels' shift either way."""
    return min(len(shown ^ {x + shift for x in drawn}) for shift in range(-2, 3))


class RulesProgram:
    """Reading and driving hellobutton_rules, on X and in the Wayland session alike."""

    # The message's labels in the accessibility tree: its text (on Wayland GTK draws the
    # title in a strip of its own, a label before it).
    def message_labels(self, text):
        return [text]

    def assert_over(self, app, window, owner, what):
        self.assertEqual(window["transient_for"], owner, what)

    def is_active(self, app, title):
        """Whether the window `title` is the active one."""
        shown = self.window(app, title)
        return shown is not None and self.d.x.active() == shown["id"]

    def start(self, ppi, exe=None):
        self.d.set_ppi(ppi)
        app = self.launch(exe or rules_program(), main=lambda w: w["title"] == MAIN_TITLE,
                          what="the window 'Rules' of hellobutton_rules")
        self.wait_buttons(app, MAIN_TITLE, lambda b: "Change" in b, "the window's buttons")
        return app

    def buttons(self, app, title, tree=None):
        """The shown push buttons of one window of the program, by name: their rectangles
        in the window and their states."""
        frames = find_all(tree or app.tree(), "frame", title)
        if len(frames) != 1:
            return {}
        return {b["name"]: b for b in find_all(frames[0], "push button", showing=True)}

    def wait_buttons(self, app, title, check, what, timeout=5):
        """Waits until check(buttons of the window `title`) holds; returns the buttons."""
        return wait_for(what, lambda: app.running() and (lambda b: b if check(b) else None)(self.buttons(app, title)),
                        timeout)

    def focused(self, buttons):
        return [name for name, b in buttons.items() if "focused" in b["states"]]

    def wait_focus(self, app, name, what, title=MAIN_TITLE):
        try:
            self.wait_buttons(app, title, lambda b: self.focused(b) == [name], what)
        except Exception:
            pass
        self.assertEqual(self.focused(self.buttons(app, title)), [name], what)

    def window(self, app, title):
        shown = [w for w in app.windows() if w["mapped"] and w["title"] == title]
        return shown[0] if len(shown) == 1 else None

    def press(self, app, name, title=MAIN_TITLE):
        """A real click on the middle of a shown button."""
        self.d.click(*app.to_screen(self.window(app, title), self.buttons(app, title)[name]["window"]))

    def messages(self, app):
        """The program's open messages, titled after the program's file (its windows are
        titled "Rules" and "Second")."""
        return [w for w in app.windows() if w["mapped"] and w["title"] == title_for(app.exe)]

    def wait_message(self, app, text, what, owner=MAIN_TITLE):
        """Waits for exactly one message, showing `text` over the window titled `owner`, and
        returns (window, OK button)."""
        window = wait_for(what, lambda: app.running() and self.messages(app), timeout=5)[0]
        _, alerts = app.wait_tree(f"{what} in the accessibility tree",
                                  lambda t: [a for a in find_all(t, "alert") if find_all(a, "push button", showing=True)],
                                  timeout=5)
        self.assertEqual(len(alerts), 1, f"one message in the accessibility tree: {alerts}")
        self.assertEqual([n["name"] for n in find_all(alerts[0], "label", showing=True) if n["name"]],
                         self.message_labels(text), "the message's text")
        self.assert_over(app, window, self.window(app, owner)["id"], f"{what} stands over the window {owner!r}")
        ok = find_all(alerts[0], "push button", "OK", showing=True)
        self.assertEqual(len(ok), 1, "the message's one OK button")
        return window, ok[0]

    def one_message_holds(self, app, duration=0.7):
        return holds_for(lambda: app.running() and len(self.messages(app)) == 1, duration)

    def wait_no_message(self, app, what):
        wait_for(what, lambda: app.running() and not self.messages(app), timeout=5)

    def frame_states(self, app, title):
        frames = find_all(app.tree(), "frame", title)
        self.assertEqual(len(frames), 1, f"one frame {title!r} expected")
        return frames[0]["states"]

    def focused_anywhere(self, app, title):
        """Every node of the window `title`, shown or not, that the accessibility tree
        reports focused."""
        frames = find_all(app.tree(), "frame", title)
        return [(n["role"], n["name"]) for f in frames for n in find_all(f) if "focused" in n["states"]]

    def label_image(self, app, rect):
        """The inside of the button at `rect` (window coordinates) on the screen."""
        cx, cy = app.main_window()["client"][:2]
        x, y, w, h = rect
        self.d.move_away()
        return self.d.pixels((cx + x + 3, cy + y + 3, w - 6, h - 6))

    def label_ink(self, app, rect):
        """The width and height of the label drawn on the button at `rect` (window
        coordinates), from the screen."""
        box = ink_box(self.label_image(app, rect))
        self.assertIsNotNone(box, f"no label drawn on the button at {rect}")
        return box[2] - box[0] + 1, box[3] - box[1] + 1

    # -- rows both sessions run
    def a_message_stands_over_the_window_it_was_raised_from(self, app, answer):
        """Row of the message's owner: "Say" on the second window shows its message over
        the second window, which is active again once it is answered; with the first window
        hidden, the message still has an owner, the second window. `answer` closes a
        message."""
        self.press(app, "Second")
        wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Say" in b, "the second window's buttons")
        for step in ("both windows shown", "the first window hidden"):
            with self.subTest(step):
                if step == "the first window hidden":
                    self.press(app, "Hide first", SECOND_TITLE)
                    wait_for("the first window to go", lambda: app.running() and not self.window(app, MAIN_TITLE),
                             timeout=5)
                self.press(app, "Say", SECOND_TITLE)
                msg = self.wait_message(app, "Second says", f"the message of 'Say', {step}", owner=SECOND_TITLE)
                answer(msg)
                self.wait_no_message(app, "the message to close")
                try:
                    wait_for("the second window to be active again", lambda: self.is_active(app, SECOND_TITLE),
                             timeout=5)
                except Exception:
                    pass
                self.assertTrue(self.is_active(app, SECOND_TITLE),
                                f"the second window is not active after its message, {step}: {app.windows_safe()}")

    def an_answered_message_leaves_the_screen_while_its_handler_works_on(self, app):
        """Row of the answered message: "Busy" shows a message and, once it is answered,
        works on for two seconds without returning to the event loop, then retitles its
        window. The message's window must be gone from the screen while the window still
        has its old title: a message that went only when the handler returned would go
        together with the new title."""
        self.press(app, "Second")
        wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Busy" in b, "the second window's buttons")
        self.press(app, "Busy", SECOND_TITLE)
        self.wait_message(app, "Busy says", "the message of 'Busy'", owner=SECOND_TITLE)
        self.d.key("Return")
        titles = wait_for("the message to leave the screen",
                          lambda: not self.messages(app) and [w["title"] for w in app.windows() if w["mapped"]],
                          timeout=10)
        self.assertIn(SECOND_TITLE, titles, "the message stayed on the screen until its handler had returned")
        wait_for("the handler to end", lambda: self.window(app, "Second: done"), timeout=10)
        app.kill()

    def hiding_the_focused_button_passes_the_focus_on(self, app, dismiss):
        """Row of the focus: "Hide" clicked hides itself; Space then presses "Message", once.
        `dismiss` closes the message."""
        self.wait_focus(app, "Hide", "the first button of the tab order has the focus when the window shows")
        self.press(app, "Hide")
        self.wait_buttons(app, MAIN_TITLE, lambda b: "Hide" not in b and "Message" in b, "'Hide' to go")
        self.wait_focus(app, "Message", "the focus on the next button in tab order after 'Hide' hid itself")
        self.d.key("space")
        msg = self.wait_message(app, "Message pressed", "the message of 'Message', pressed by Space")
        self.assertTrue(self.one_message_holds(app), f"Space pressed more than once: {self.messages(app)}")
        dismiss(msg)
        self.wait_no_message(app, "the message to close")
        self.wait_focus(app, "Message", "the focus back on 'Message' after the message")


class TheToolkitsRules(RulesProgram, E2ECase):

    def activate(self, wid):
        """Makes a window the active one as a person's click on its title bar does, through
        the window manager, and waits until it is."""
        self.d.xdotool("windowactivate", str(wid))
        wait_for(f"window {wid:#x} to be active", lambda: self.d.x.active() == wid, timeout=5)

    # -- the rows
    def test_hiding_the_focused_button_passes_the_focus_on(self):
        app = self.start(96)

        def dismiss(msg):
            self.d.move_away()
            self.d.screenshot("rules-focus-message.png", (0, 0, 700, 500))
            self.d.key("Return")
        self.hiding_the_focused_button_passes_the_focus_on(app, dismiss)
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_a_message_holds_every_window(self):
        app = self.start(96)
        self.message_holds_every_window(app)
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the first window")

    def message_holds_every_window(self, app):
        """Row of modality: while the message of "Message" is open, a click on the second
        window's button and the close box of either window reach nothing; once it is
        answered, the button takes clicks again."""
        self.press(app, "Second")
        second = wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Other" in b, "the second window's button")
        self.press(app, "Message")
        window, ok = self.wait_message(app, "Message pressed", "the message of 'Message'")
        # Out of the way of both windows, so that what is under it can be clicked.
        window = self.d.move(window["id"], 700, 600)
        self.press(app, "Other", SECOND_TITLE)
        self.assertTrue(holds_for(lambda: app.running() and "Other" in self.buttons(app, SECOND_TITLE)
                                  and len(self.messages(app)) == 1, 0.7),
                        f"a click on the second window under the message was taken: "
                        f"{sorted(self.buttons(app, SECOND_TITLE))}, messages {self.messages(app)}")
        self.d.click(*self.d.close_box(self.d.x.describe(second["id"])))
        self.d.click(*self.d.close_box(app.main_window()))
        self.assertTrue(holds_for(lambda: app.running() and self.window(app, SECOND_TITLE)
                                  and self.window(app, MAIN_TITLE) and len(self.messages(app)) == 1, 0.7),
                        f"a close box was taken under the message: {app.windows_safe()}")
        self.d.move_away()
        self.d.screenshot("rules-modal.png", (0, 0, 1000, 800))
        window = self.d.x.describe(window["id"])
        self.d.click(*app.to_screen(window, ok["window"]))
        self.wait_no_message(app, "the message to close after a click on OK")
        self.press(app, "Other", SECOND_TITLE)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Other 1" in b, "the second window's button, pressed once")
        self.assertTrue(holds_for(lambda: "Other 1" in self.buttons(app, SECOND_TITLE), 0.3),
                        "a press held back under the message came through late")

    def test_a_message_stands_over_the_window_it_was_raised_from(self):
        app = self.start(96)
        self.a_message_stands_over_the_window_it_was_raised_from(app, lambda msg: self.d.key("Return"))
        app.kill()  # its only window left is the second one, whose close box hides it

    def test_every_close_box_works_again_once_the_message_is_answered(self):
        app = self.start(96)
        self.press(app, "Second")
        second = wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.press(app, "Message")
        self.wait_message(app, "Message pressed", "the message of 'Message'")
        self.d.key("Return")
        self.wait_no_message(app, "the message to close")
        self.d.wm_close(second["id"])
        wait_for("the second window to hide after its close box", lambda: app.running()
                 and not self.window(app, SECOND_TITLE), timeout=5)
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "the first window's close box after the message")

    def test_an_answered_message_leaves_the_screen_while_its_handler_works_on(self):
        self.an_answered_message_leaves_the_screen_while_its_handler_works_on(self.start(96))

    def test_a_window_keeps_the_client_size_the_program_sets(self):
        # "Shrink" asks for a client area of 150 x 100 at the descriptions' 120 pixels per
        # inch, smaller than the buttons reach: they are cut off, as on Windows.
        app = self.start(120)
        self.press(app, "Shrink")
        try:
            wait_for("the window's new size", lambda: app.main_window()["client"][2:] == (150, 100), timeout=5)
        except Exception:
            pass
        self.assertEqual(app.main_window()["client"][2:], (150, 100), "the client size the program set")
        self.assertTrue(holds_for(lambda: app.main_window()["client"][2:] == (150, 100), 0.5),
                        f"the window grew back: {app.main_window()}")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_a_window_made_0_by_0_is_shown_1_by_1(self):
        # "Collapse" sets the second window's client area to 0 x 0, which the reader accepts
        # too; the core shows every form at least 1 x 1, and GTK, asked for that, shows it
        # (asked for 0, it kept the old size and printed a Gtk-CRITICAL).
        app = self.start(120)
        self.press(app, "Second")
        wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Collapse" in b, "the second window's buttons")
        self.press(app, "Collapse", SECOND_TITLE)
        try:
            wait_for("the second window's least size",
                     lambda: (self.window(app, SECOND_TITLE) or {}).get("client", (0, 0, 0, 0))[2:] == (1, 1),
                     timeout=5)
        except Exception:
            pass
        # A Gtk-CRITICAL on the standard error fails the case too (launch's cleanup).
        second = self.window(app, SECOND_TITLE)
        self.assertIsNotNone(second, "the second window is no longer shown")
        self.assertEqual(second["client"][2:], (1, 1), "the least client size")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the first window")

    def test_a_disabled_window_is_shown_disabled_and_takes_no_input(self):
        app = self.start(96)
        self.press(app, "Second")
        second = wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Other" in b, "the second window's button")
        self.assertTrue({"sensitive", "enabled"} <= self.frame_states(app, SECOND_TITLE), "the window starts enabled")
        self.press(app, "Toggle")
        wait_for("the second window to be shown disabled",
                 lambda: not {"sensitive", "enabled"} & self.frame_states(app, SECOND_TITLE), timeout=5)
        self.assertFalse({"sensitive", "enabled"} & self.buttons(app, SECOND_TITLE)["Other"]["states"],
                         "its button is shown enabled")
        self.press(app, "Other", SECOND_TITLE)
        self.d.wm_close(second["id"])
        self.assertTrue(holds_for(lambda: app.running() and self.window(app, SECOND_TITLE)
                                  and "Other" in self.buttons(app, SECOND_TITLE), 0.7),
                        f"the disabled window took a click or its close box: {app.windows_safe()}, "
                        f"{sorted(self.buttons(app, SECOND_TITLE))}")
        self.d.move_away()
        self.d.screenshot("rules-disabled-window.png", (0, 0, 1280, 400))
        self.press(app, "Toggle")
        wait_for("the second window to be enabled again",
                 lambda: {"sensitive", "enabled"} <= self.frame_states(app, SECOND_TITLE), timeout=5)
        self.press(app, "Other", SECOND_TITLE)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Other 1" in b, "the enabled window's button, pressed")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the first window")

    def test_a_button_stored_disabled_is_shown_disabled_and_does_nothing(self):
        app = self.start(96)
        off = self.buttons(app, MAIN_TITLE)["Off"]
        self.assertFalse({"sensitive", "enabled"} & off["states"], f"'Off' is shown enabled: {off['states']}")
        self.press(app, "Off")
        self.assertTrue(holds_for(lambda: app.running() and not self.messages(app), 0.7),
                        "a click on the disabled 'Off' showed its message")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_when_no_control_can_take_the_focus_none_is_focused(self):
        # "Off all", pressed (and so focused), disables every button of its window.
        app = self.start(96)
        self.press(app, "Second")
        wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Off all" in b, "the second window's buttons")
        self.press(app, "Off all", SECOND_TITLE)
        self.wait_buttons(app, SECOND_TITLE, lambda b: not any("sensitive" in v["states"] for v in b.values()),
                          "every button of the second window to be disabled")
        try:
            wait_for("no focus in the second window", lambda: not self.focused_anywhere(app, SECOND_TITLE), timeout=5)
        except Exception:
            pass
        self.assertEqual(self.focused_anywhere(app, SECOND_TITLE), [], "focused in a window with nothing to focus")
        self.assertIn("No focus", self.buttons(app, SECOND_TITLE), "the program's own reading of its focus")
        # Space goes to no disabled button: none shows a message or changes.
        self.d.key("space")
        self.assertTrue(holds_for(lambda: app.running() and not self.messages(app), 0.5), "Space pressed something")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the first window")

    def test_a_message_shown_while_the_program_ends_stays_until_answered(self):
        app = self.start(96)
        self.press(app, "Bye")
        self.wait_message(app, "bye", "the message 'bye' after the window closed")
        self.assertTrue(self.one_message_holds(app, 1.0), "the message 'bye' did not stay on the screen")
        self.d.move_away()
        self.d.screenshot("rules-bye.png", (0, 0, 700, 500))
        self.d.key("Return")
        self.assert_exit(app, 0, "answering the message shown as the program ends")

    def test_freeing_a_button_passes_the_focus_on(self):
        app = self.start(96)
        # A second window of the program's own, to take the activation away and back.
        self.press(app, "Second")
        second = wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.press(app, "Free")
        self.wait_buttons(app, MAIN_TITLE, lambda b: "Free" not in b and "Change" in b, "'Free' to go")
        self.wait_focus(app, "Change", "the focus on the next button in tab order after 'Free' freed itself")
        self.activate(second["id"])
        self.activate(app.main)
        self.wait_focus(app, "Change", "the focus on 'Change' after the window was active again")
        self.d.key("space")
        wait_for("the window's new size after Space on 'Change'",
                 lambda: app.main_window()["client"][2:] == scaled(CHANGED_CLIENT, 96), timeout=5)
        self.wait_buttons(app, MAIN_TITLE, lambda b: "Added" in b, "the added button")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_freeing_the_window_ends_the_program(self):
        app = self.start(96)
        self.press(app, "Quit")
        self.assert_exit(app, 0, "'Quit', which frees the window")
        freed = [line for line in app.debug_log() if line.startswith("free ")]
        # The window and its buttons go when the click's handler has returned, then the
        # program ends as it does when the window is closed.
        self.assertEqual(freed, ["free Form1", *(f"free Button{n}" for n in range(len(BUTTONS), 0, -1)),
                                 "free application object", "free back-end", "free screen object"],
                         "what was freed, in order")

    def test_changes_after_showing(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                app = self.start(ppi)
                size = round(ppi * DESKTOP_POINTS / 72)
                big = round(CHANGED_FONT * ppi / 120)
                hide_rect = self.buttons(app, MAIN_TITLE)["Hide"]["window"]
                message_rect = self.buttons(app, MAIN_TITLE)["Message"]["window"]
                self.assertEqual((hide_rect, message_rect), (scaled(HIDE, ppi), scaled(MESSAGE, ppi)),
                                 "the buttons as the description has them")
                hide_before = self.label_ink(app, hide_rect)
                message_before = self.label_ink(app, message_rect)
                self.assertLessEqual(abs(message_before[0] - expected_ink_width("Sans", size, "Message")), 3,
                                     "'Message' in the desktop's font before the change")
                mono = expected_ink_width(MONO, big, "Message")
                mono_columns, sans_columns = drawn_columns(MONO, big, "Message"), drawn_columns("Sans", big, "Message")
                self.assertGreater(column_distance(mono_columns, sans_columns), 8,
                                   "the check could not tell the families apart")

                self.press(app, "Change")
                try:
                    wait_for("the window's new place and size",
                             lambda: (app.main_window()["frame"][:2], app.main_window()["client"][2:])
                             == (CHANGED_PLACE, scaled(CHANGED_CLIENT, ppi)), timeout=5)
                except Exception:
                    pass
                w = app.main_window()
                self.assertEqual((w["frame"][:2], w["client"][2:]), (CHANGED_PLACE, scaled(CHANGED_CLIENT, ppi)),
                                 "the frame's top-left corner and the client size after 'Change'")
                buttons = self.wait_buttons(app, MAIN_TITLE, lambda b: "Added" in b, "the added button")
                self.assertEqual(buttons["Added"]["window"], scaled(ADDED, ppi), "the added button's rectangle")
                self.assertEqual(buttons["Hide"]["window"], hide_rect, "'Hide' keeps its place")
                self.wait_focus(app, "Hide", "the focus on 'Hide', where the program put it")
                self.d.move_away()
                self.d.screenshot(f"rules-{ppi}-changed.png", app.main_window()["frame"])

                # Every button without a font of its own grows with the window's font;
                # "Message" shows its own family at the window's new height.
                hide_after = self.label_ink(app, hide_rect)
                self.assertGreater(hide_after[0], hide_before[0] * 1.1, f"'Hide' drawn wider: {hide_before} to {hide_after}")
                self.assertGreater(hide_after[1], hide_before[1], f"'Hide' drawn taller: {hide_before} to {hide_after}")
                self.assertLessEqual(abs(hide_after[0] - expected_ink_width("Sans", big, "Hide")), 3,
                                     f"'Hide' at {big} pixels: {hide_after}")
                shown = self.label_image(app, message_rect)
                message_after = ink_box(shown)
                self.assertIsNotNone(message_after, "no label drawn on 'Message'")
                width = message_after[2] - message_after[0] + 1
                self.assertLessEqual(abs(width - mono), 3, f"'Message' is {width} pixels wide; in {MONO} {mono}")
                columns = dark_columns(shown)
                to_mono, to_sans = column_distance(columns, mono_columns), column_distance(columns, sans_columns)
                self.assertLess(to_mono, to_sans, f"'Message' is drawn in the desktop's family, not in {MONO}: its "
                                f"letters' columns are {to_mono} from {MONO}'s and {to_sans} from the desktop's")

                # The added button took its tab place after "Hide".
                self.d.key("Tab")
                self.wait_focus(app, "Added", "Tab from 'Hide' to the added button, which is next in tab order")
                self.d.key("space")
                self.wait_buttons(app, MAIN_TITLE, lambda b: "Added pressed" in b, "the added button, pressed")
                self.assertEqual(self.messages(app), [], "Space pressed something that shows a message")
                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window")


class NativeModality(RulesProgram, E2ECase):
    """The same program on a core that lets input through while a dialog is open
    (toolkit_core_without_modality): GTK's grab, which also keeps the window manager's close
    requests from the windows under it, holds the message's modality alone."""

    message_holds_every_window = TheToolkitsRules.message_holds_every_window

    def test_the_grab_alone_holds_every_window_under_a_message(self):
        exe = _required("HB_RULES_NATIVE_MODALITY_EXE",
                        "the test-only program of the toolkit's rules whose core leaves modality to the back-end")
        app = self.start(96, exe)
        self.message_holds_every_window(app)
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the first window")


if __name__ == "__main__":
    unittest.main()
