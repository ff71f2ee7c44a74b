"""Check boxes beside a button and a label in the desktop's Wayland session: the rows of
test_checkboxes.py with the test-only program hellobutton_checkboxes on GTK's Wayland
back-end, driven with real keys and clicks through the compositor and read through the
accessibility tree."""

import unittest

from e2ecase import WaylandCase, find_all, set_up_wayland_module as setUpModule, tearDownModule  # noqa: F401
from test_checkboxes import CheckBoxesProgram
from waiting import CHECKBOXES_TITLE


class CheckBoxesOnWayland(CheckBoxesProgram, WaylandCase):

    def close(self, app):
        self.close_window(app, "close-button")
        self.assert_exit(app, 0, "closing the window")

    def close_button(self, tree):
        frames = find_all(tree, "frame", CHECKBOXES_TITLE)
        self.assertEqual(len(frames), 1, f"one frame {CHECKBOXES_TITLE!r} expected in {tree}")
        buttons = find_all(frames[0], "push button", "Close", showing=True)
        self.assertEqual(len(buttons), 1, "one close button in the window's title bar")
        return buttons[0]

    def test_each_is_a_check_box_with_its_state_in_its_place(self):
        app = self.start(96)
        self.each_is_a_check_box_with_its_state_in_its_place(app, 96)
        self.close(app)

    def test_a_click_space_and_the_access_key_toggle_it(self):
        app = self.start(96)
        self.a_click_space_and_the_access_key_toggle_it(app)
        self.close(app)

    def test_checked_from_code_is_shown_and_runs_no_handler(self):
        app = self.start(96)
        self.checked_from_code_runs_no_handler(app)
        self.close(app)


if __name__ == "__main__":
    unittest.main()
