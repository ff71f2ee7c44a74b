"""Where the keyboard focus goes, that a message holds every window of the program and stands
over the window it was raised from, in the desktop's Wayland session: the rows of
test_rules.py that do not depend on X, with the
test-only program hellobutton_rules on GTK's Wayland back-end, driven with real keys and
clicks through the compositor."""

import unittest

from e2ecase import (WaylandCase, find_all, holds_for, rules_program,  # noqa: F401
                     set_up_wayland_module as setUpModule, tearDownModule, wait_for)
from harness import HarnessError, atspi
from test_rules import MAIN_TITLE, SECOND_TITLE, RulesProgram


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class TheToolkitsRulesOnWayland(RulesProgram, WaylandCase):

    def message_labels(self, text):
        # With no title bar from the compositor, the message draws its title itself.
        return ["hellobutton_rules", text]

    def assert_over(self, app, window, owner, what):
        self.assertEqual(app.toplevels().get(window["id"], {}).get("parent"), owner,
                         f"{what}: the message's parent (xdg_toplevel.set_parent)")

    def is_active(self, app, title):
        # The compositor's active window: the accessibility tree's "active" frame.
        return any("active" in f["states"] for f in find_all(app.tree(), "frame", title))

    def buttons(self, app, title, tree=None):
        # Less the close button of the title bar GTK draws.
        return {name: b for name, b in super().buttons(app, title, tree).items() if name != "Close"}

    def close_button(self, app, title):
        frames = find_all(app.tree(), "frame", title)
        self.assertEqual(len(frames), 1, f"one frame {title!r} expected")
        buttons = find_all(frames[0], "push button", "Close", showing=True)
        self.assertEqual(len(buttons), 1, f"one close button in the title bar of {title!r}")
        return buttons[0]

    def close_action(self, app, title):
        """The close button's action of one window, as a screen reader does it."""
        pyatspi = atspi()
        application = app.accessible()
        for i in range(application.childCount):
            frame = application.getChildAtIndex(i)
            if frame is None or frame.getRoleName() != "frame" or frame.name != title:
                continue
            found = pyatspi.findDescendant(frame, lambda a: a.getRoleName() == "push button" and a.name == "Close")
            if found is not None:
                actions = found.queryAction()
                names = [actions.getName(n) for n in range(actions.nActions)]
                actions.doAction(names.index("click"))
                return
        raise HarnessError(f"no close button in the title bar of {title!r}")

    def clear_of(self, app, window, others):
        """Moves `window` (the compositor's) where it covers none of `others`, as a person
        drags it; returns it as it is then."""
        if not any(overlaps(window["rect"], o["rect"]) for o in others):
            return window
        ox, oy = self.d.compositor.origin
        width, height = self.d.compositor.size
        x, y, w, h = window["rect"]
        for ty in range(oy + 10, oy + height - h, 40):
            for tx in range(ox + 10, ox + width - w, 40):
                if not any(overlaps((tx, ty, w, h), o["rect"]) for o in others):
                    return self.d.move_window(window, tx - x, ty - y)
        raise HarnessError(f"no free place for {window} beside {others}")

    def test_hiding_the_focused_button_passes_the_focus_on(self):
        app = self.start(96)
        self.hiding_the_focused_button_passes_the_focus_on(app, lambda msg: self.d.key("Return"))
        self.close_window(app, "close-button")
        self.assert_exit(app, 0, "closing the window")

    def test_an_answered_message_leaves_the_screen_while_its_handler_works_on(self):
        self.an_answered_message_leaves_the_screen_while_its_handler_works_on(self.start(96))

    def test_a_message_stands_over_the_window_it_was_raised_from(self):
        app = self.start(96)
        self.a_message_stands_over_the_window_it_was_raised_from(app, lambda msg: self.d.key("Return"))
        app.kill()  # its only window left is the second one, whose close button hides it

    def close_window(self, app, how):
        # The first window's title is not Form1's.
        if how != "close-button":
            raise ValueError(how)
        self.d.click(*app.to_screen(app.main_window(), self.close_button(app, MAIN_TITLE)["window"]))

    def test_a_message_holds_every_window(self):
        app = self.start(96)
        self.press(app, "Second")
        second = wait_for("the second window", lambda: app.running() and self.window(app, SECOND_TITLE), timeout=5)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Other" in b, "the second window's button")
        second = self.clear_of(app, second, [app.main_window()])
        self.press(app, "Message")
        window, ok = self.wait_message(app, "Message pressed", "the message of 'Message'")
        window = self.clear_of(app, window, [app.main_window(), self.window(app, SECOND_TITLE)])
        self.press(app, "Other", SECOND_TITLE)
        self.assertTrue(holds_for(lambda: app.running() and "Other" in self.buttons(app, SECOND_TITLE)
                                  and len(self.messages(app)) == 1, 0.7),
                        f"a click on the second window under the message was taken: "
                        f"{sorted(self.buttons(app, SECOND_TITLE))}, messages {self.messages(app)}")
        # Its close button takes no click (GTK's grab keeps it from the button), nor its
        # action in the accessibility tree, which goes round the grab (the program refuses it).
        self.d.click(*app.to_screen(self.window(app, SECOND_TITLE), self.close_button(app, SECOND_TITLE)["window"]))
        self.assertTrue(holds_for(lambda: app.running() and self.window(app, SECOND_TITLE)
                                  and len(self.messages(app)) == 1, 0.7),
                        f"the second window's close button was taken under the message: {app.windows_safe()}")
        self.close_action(app, SECOND_TITLE)
        self.assertTrue(holds_for(lambda: app.running() and self.window(app, SECOND_TITLE)
                                  and len(self.messages(app)) == 1, 0.7),
                        f"the second window's close action was taken under the message: {app.windows_safe()}")
        self.d.move_away()
        self.d.screenshot("wayland-rules-modal.png", (0, 0, 1200, 960))
        self.d.click(*app.to_screen(self.messages(app)[0], ok["window"]))
        self.wait_no_message(app, "the message to close after a click on OK")
        self.press(app, "Other", SECOND_TITLE)
        self.wait_buttons(app, SECOND_TITLE, lambda b: "Other 1" in b, "the second window's button, pressed once")
        self.assertTrue(holds_for(lambda: "Other 1" in self.buttons(app, SECOND_TITLE), 0.3),
                        "a press held back under the message came through late")
        self.close_window(app, "close-button")
        self.assert_exit(app, 0, "closing the first window")


if __name__ == "__main__":
    unittest.main()
