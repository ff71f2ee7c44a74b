"""Check boxes beside a button and a label in the desktop's Wayland session: the rows of
test_checkboxes.py with the test-only program hellobutton_checkboxes on GTK's Wayland
back-end, driven with real keys and clicks through the compositor and read through the
accessibility tree."""

import unittest

from e2ecase import WaylandCase, find_all, set_up_wayland_module as setUpModule, tearDownModule  # noqa: F401
from test_checkboxes import CheckBoxesRows
from waiting import CHECKBOXES_TITLE


class CheckBoxesOnWayland(CheckBoxesRows, WaylandCase):

    def close(self, app):
        self.close_window(app, "close-button")
        self.assert_exit(app, 0, "closing the window")

    def close_button(self, tree):
        frames = find_all(tree, "frame", CHECKBOXES_TITLE)
        self.assertEqual(len(frames), 1, f"one frame {CHECKBOXES_TITLE!r} expected in {tree}")
        buttons = find_all(frames[0], "push button", "Close", showing=True)
        self.assertEqual(len(buttons), 1, "one close button in the window's title bar")
        return buttons[0]


if __name__ == "__main__":
    unittest.main()
