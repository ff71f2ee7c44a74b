"""The check of test_display_lost in the desktop's Wayland session: the compositor ends
under the program, which says so in one line naming the Wayland display and ends with 217."""

import unittest

from e2ecase import WaylandCase, set_up_wayland_module as setUpModule, tearDownModule  # noqa: F401
from test_display_lost import DisplayLostChecks


class DisplayLostOnWayland(DisplayLostChecks, WaylandCase):
    server = "weston"

    def display_name(self, app):
        return self.d.wayland_announced["WAYLAND_DISPLAY"]


if __name__ == "__main__":
    unittest.main()
