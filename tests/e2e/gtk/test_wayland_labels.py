"""Labels beside buttons in the desktop's Wayland session: the rows of test_labels.py that
do not read the screen's pixels, with the test-only program hellobutton_labels on GTK's
Wayland back-end, driven with real keys and clicks through the compositor. Each label is a
`label` with its text at its rescaled rectangle in the client area, its access key focuses
the next button of the tab order, Tab never stops on a label and a click on one runs
nothing."""

import unittest

from e2ecase import WaylandCase, set_up_wayland_module as setUpModule, tearDownModule  # noqa: F401
from test_labels import LabelsProgram


class LabelsOnWayland(LabelsProgram, WaylandCase):

    def close(self, app):
        self.close_window(app, "close-button")
        self.assert_exit(app, 0, "closing the window")

    def close_button(self, tree):
        # The window's title is not Form1's.
        from e2ecase import find_all
        frames = find_all(tree, "frame", "Labels")
        self.assertEqual(len(frames), 1, f"one frame 'Labels' expected in {tree}")
        buttons = find_all(frames[0], "push button", "Close", showing=True)
        self.assertEqual(len(buttons), 1, "one close button in the window's title bar")
        return buttons[0]

    def test_a_label_is_a_label_with_its_text_in_its_place(self):
        app = self.start(96)
        self.a_label_is_a_label_with_its_text_in_its_place(app, 96)
        self.close(app)

    def test_its_access_key_focuses_the_next_control_of_the_tab_order(self):
        app = self.start(96)
        self.the_access_key_focuses_the_next_control(app)
        self.close(app)

    def test_tab_never_stops_on_a_label(self):
        app = self.start(96)
        self.tab_never_stops_on_a_label(app)
        self.close(app)

    def test_a_click_on_a_label_runs_nothing(self):
        app = self.start(96)
        self.a_click_on_a_label_runs_nothing(app)
        self.close(app)


if __name__ == "__main__":
    unittest.main()
