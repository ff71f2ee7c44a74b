"""The desktop's light or dark preference, on X: the program asks the settings portal
(org.freedesktop.portal.Settings, org.freedesktop.appearance color-scheme) for it when it
starts and follows the portal's SettingChanged while it runs. The portal is the real one
(xdg-desktop-portal with its GTK implementation, on the desktop's session bus), fed from a
GSettings keyfile of its own, as a GNOME session feeds it from dconf. Read from the screen:
the window's client area and the message are drawn in the theme's dark variant (a
brightness near 50 of 255) when the desktop prefers dark, and in its usual light look (near
245) when it prefers light or has no preference.

The rows: dark at start, light at start and no preference at start, each with the window
and then with its message (a portal that runs already answers before the window is made);
switched to dark and back while the window is open, and while the message is open (both
follow, at once); no portal on the bus, and no session bus at all (the usual look, and the
program does not wait for an answer: its log says why it has none); a portal that holds
its answer until the window is shown (the window comes first, and follows the answer); a
theme named by GTK_THEME wins in both directions."""

import statistics
import unittest

from e2ecase import E2ECase, setUpModule, tearDownModule, wait_for  # noqa: F401

# The screen's brightness (0 to 255) of the theme's two variants lies far on either side.
DARK_BELOW = 100
LIGHT_ABOVE = 180


class ColorSchemeCases:
    """The rows, on X and in the Wayland session alike."""

    def surface(self, window):
        """The part of the screen that a window's own drawing covers (x, y, width, height)."""
        return window["client"]

    def brightness(self, window):
        """The median brightness of a window's drawing: its background, around the few
        pixels of text and buttons."""
        pixels = self.d.pixels(self.surface(window)).convert("L").getdata()
        return statistics.median(pixels)

    def look(self, window):
        value = self.brightness(window)
        return "dark" if value < DARK_BELOW else "light" if value > LIGHT_ABOVE else f"neither ({value})"

    def wait_look(self, app, expected, what):
        """Waits until the window and, if one is open, the message are drawn `expected`
        ("dark" or "light"), then compares."""
        def seen():
            shown = {"window": self.look(app.main_window())}
            for n, dialog in enumerate(app.dialogs()):
                shown[f"message {n + 1}"] = self.look(dialog)
            return shown

        try:
            wait_for(what, lambda: all(v == expected for v in seen().values()), timeout=10)
        except Exception:  # noqa: BLE001 (the comparison below says what was seen)
            pass
        shown = seen()
        self.assertEqual(shown, {k: expected for k in shown}, what)

    def start(self, color_scheme=None, env=None):
        """The program on a desktop whose portal answers `color_scheme`, or that runs no
        portal at all (None)."""
        if color_scheme is None:
            self.d.stop_portal()
        else:
            self.d.start_portal(color_scheme)
        return self.launch(env=env)

    def close(self, app):
        raise NotImplementedError

    # -- the rows
    def test_the_preference_at_start(self):
        rows = [
            ("prefer-dark", "dark"),
            ("prefer-light", "light"),
            ("default", "light"),
        ]
        for color_scheme, expected in rows:
            with self.subTest(color_scheme=color_scheme):
                app = self.start(color_scheme)
                self.wait_look(app, expected, f"the window at start, the desktop's preference {color_scheme}")
                msg = self.open_message(app, "click")
                self.wait_look(app, expected, f"the window and its message, the preference {color_scheme}")
                self.d.move_away()
                self.d.screenshot(f"color-scheme-{color_scheme}-message.png", self.outline(msg[0]))
                self.dismiss_message(app, msg, "enter")
                log = app.debug_log()
                answer = f"colour scheme: {self.reads[color_scheme]}, {expected}"
                self.assertIn(answer, log)
                # A portal that runs already is asked before the first window is made, which
                # is then drawn once, in the look the desktop prefers.
                self.assertLess(log.index(answer), log.index("create TForm1 Form1"),
                                "the running portal's answer came after the window was made")
                self.close(app)

    def test_switched_while_the_window_is_open(self):
        app = self.start("prefer-light")
        self.wait_look(app, "light", "the window at start, the desktop preferring light")
        self.d.set_color_scheme("prefer-dark")
        self.wait_look(app, "dark", "the window once the desktop prefers dark")
        self.d.set_color_scheme("default")
        self.wait_look(app, "light", "the window once the desktop has no preference")
        self.close(app)

    def test_switched_while_the_message_is_open(self):
        app = self.start("default")
        msg = self.open_message(app, "click")
        self.wait_look(app, "light", "the window and its message at start")
        self.d.set_color_scheme("prefer-dark")
        self.wait_look(app, "dark", "the window and its open message once the desktop prefers dark")
        self.d.set_color_scheme("prefer-light")
        self.wait_look(app, "light", "the window and its open message once the desktop prefers light")
        self.dismiss_message(app, msg, "enter")
        self.close(app)

    def test_the_window_does_not_wait_for_the_portal(self):
        # A portal that takes the question and holds its answer (dark) until the window is
        # there: the window is shown meanwhile in the usual look, and turns dark once the
        # answer comes. A program that waited for the answer before its first frame would
        # show nothing until its question timed out, and the answer would reach no one.
        portal = self.d.start_held_portal("prefer-dark")
        app = self.launch()
        self.wait_look(app, "light", "the window while the portal holds its answer")
        wait_for("the portal to hold the program's question",
                 lambda: any("org.freedesktop.appearance" in q or q.strip() == "asked ReadAll"
                             for q in portal.questions()))
        portal.answer()
        self.wait_look(app, "dark", "the window once the portal has answered that the desktop prefers dark")
        self.close(app)

    def test_without_a_portal(self):
        app = self.start(None)
        self.wait_look(app, "light", "the window with no settings portal on the bus")
        # The question failed at once (no service starts by activation on this bus), and
        # the program says why it shows the usual look.
        wait_for("the log to say that the portal did not answer",
                 lambda: [line for line in app.debug_log()
                          if line.startswith("colour scheme: no answer from the settings portal")])
        self.close(app)

    def test_without_a_session_bus(self):
        # Even with the portal preferring dark, a program that has no session bus is not
        # told, and starts in the usual look, without starting a bus of its own.
        # The accessibility bridge, which finds its bus through the session bus (on X also
        # on the root window), is told the address itself.
        accessibility = self.d.x.prop(self.d.x.root, "AT_SPI_BUS")
        app = self.start("prefer-dark", env={"DBUS_SESSION_BUS_ADDRESS": "",
                                             "AT_SPI_BUS_ADDRESS": bytes(accessibility).decode()})
        self.wait_look(app, "light", "the window of a program without a session bus")
        self.assertIn("colour scheme: no session bus", app.debug_log())
        self.close(app)

    def test_a_theme_named_by_gtk_theme_wins(self):
        rows = [
            ("prefer-dark", "Adwaita", "light"),
            ("prefer-light", "Adwaita:dark", "dark"),
        ]
        for color_scheme, theme, expected in rows:
            with self.subTest(color_scheme=color_scheme, GTK_THEME=theme):
                app = self.start(color_scheme, env={"GTK_THEME": theme})
                self.wait_look(app, expected, f"the window with GTK_THEME={theme}, the preference {color_scheme}")
                # A change on the desktop does not override it either.
                other = "prefer-light" if color_scheme == "prefer-dark" else "prefer-dark"
                self.d.set_color_scheme(other)
                msg = self.open_message(app, "click")
                self.wait_look(app, expected, f"the window and its message with GTK_THEME={theme}, then {other}")
                self.dismiss_message(app, msg, "enter")
                self.assertIn("colour scheme: the theme named by GTK_THEME", app.debug_log())
                self.close(app)

    # What the program's log says it was told, for each preference.
    reads = {"prefer-dark": "prefers dark", "prefer-light": "prefers light", "default": "no preference"}


class ColorSchemeOnX(ColorSchemeCases, E2ECase):

    def close(self, app):
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main()
