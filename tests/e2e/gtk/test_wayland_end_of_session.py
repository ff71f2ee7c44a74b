"""The checks of test_end_of_session in the desktop's Wayland session: each signal that
asks the program to end ends it in order with exit code 0, with the message open or not."""

import unittest

from e2ecase import WaylandCase, set_up_wayland_module as setUpModule, tearDownModule  # noqa: F401
from test_end_of_session import EndOfSessionChecks


class EndOfSessionOnWayland(EndOfSessionChecks, WaylandCase):
    pass


if __name__ == "__main__":
    unittest.main()
