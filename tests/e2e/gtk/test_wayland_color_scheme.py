"""The desktop's light or dark preference in the desktop's Wayland session: the rows of
test_color_scheme.py with the program on GTK's Wayland back-end, where GTK draws the
windows' title bars itself, in the same variant as their contents. The settings portal is
the same real one on the same session bus; the program reads the resolution from GSettings
there too, but from the desktop's keyfile, not the portal's. The screen is read inside the
surfaces the compositor shows (their middle half, clear of the shadows GTK draws around
them)."""

import unittest

from e2ecase import WaylandCase, set_up_wayland_module as setUpModule, tearDownModule  # noqa: F401
from test_color_scheme import ColorSchemeCases


class ColorSchemeOnWayland(ColorSchemeCases, WaylandCase):

    def surface(self, window):
        x, y, w, h = window["rect"]
        return x + w // 4, y + h // 4, w // 2, h // 2

    def close(self, app):
        self.close_window(app, "close-button")
        self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main()
