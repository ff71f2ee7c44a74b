"""The user's light or dark choice for programs, under Wine: the program reads
AppsUseLightTheme (HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize)
when it starts and again when the system announces a change (WM_SETTINGCHANGE
"ImmersiveColorSet"), and asks the desktop window manager for dark title bars
(DwmSetWindowAttribute, DWMWA_USE_IMMERSIVE_DARK_MODE) on its window and on its message
while the choice is dark, and for light ones again once it is light.

Wine draws no title bars of its own (X and the window manager do) and its
DwmSetWindowAttribute accepts the attribute without showing anything, so what these rows
read is the program's diagnostic log: the choice it read and every attribute it asked for,
with the system's answer. The probe makes the choice as Windows' settings do: the
registry value, then the announcement to every top-level window. The last row takes the
desktop window manager's library away (a DLL override), as on a system without it: the
program starts, shows its window and message and ends as always, and says so in its log.
What only Windows shows, the title bar drawn dark, is in the README's known limitations."""

import unittest

from e2ecase import E2ECase, program, setUpModule, tearDownModule, title_for, wait_for  # noqa: F401

LOG_NAME = "hellobutton_color_scheme.log"
WINDOW_TITLE = "Form1"


class ColorSchemeUnderWine(E2ECase):

    def choose(self, choice):
        answer = self.s.probe.ask(f"colorscheme {choice}")
        self.assertTrue(answer.get("announced"), f"the change was not announced to every window: {answer}")

    def start(self, choice, env=None):
        """The program, started once the user's choice is `choice`, with its log on."""
        self.choose(choice)
        self.log = self.s.prefix.path / "drive_c" / LOG_NAME
        if self.log.exists():
            self.log.unlink()
        exe = program()
        return self.launch(exe, env={f"{exe.stem}_debuglog": "C:\\" + LOG_NAME, **(env or {})})

    def lines(self):
        return self.log.read_text().splitlines() if self.log.exists() else []

    def asked(self):
        """The title bars the program asked for so far, as (on or off, window title, answer)."""
        found = []
        for line in self.lines():
            if line.startswith("dark title bar on: ") or line.startswith("dark title bar off: "):
                state, rest = line[len("dark title bar "):].split(": ", 1)
                title, answer = rest.rsplit(" answered ", 1)
                found.append((state, title.split('" attribute')[0].strip('"'), answer))
        return found

    def wait_asked(self, expected, what):
        """Waits until the program has asked for exactly `expected`, in any order: on a
        change it goes through its windows in their order on the screen."""
        try:
            wait_for(what, lambda: sorted(self.asked()) == sorted(expected), timeout=10)
        except Exception:  # noqa: BLE001 (the comparison below says what was seen)
            pass
        self.assertEqual(sorted(self.asked()), sorted(expected), what)

    def test_the_choice_at_start(self):
        message = title_for(program())
        rows = [
            # choice, what the program read, the title bars asked for with the window and
            # then with its message open (a light start asks for nothing: light is every
            # title bar's own look)
            ("light", "light", [], []),
            ("dark", "dark", [("on", WINDOW_TITLE, "0x00000000")],
             [("on", WINDOW_TITLE, "0x00000000"), ("on", message, "0x00000000")]),
        ]
        for choice, read, with_window, with_message in rows:
            with self.subTest(choice=choice):
                app = self.start(choice)
                self.wait_asked(with_window, f"the title bars asked for, the choice {choice} at start")
                self.assertIn(f"colour scheme: {read}", self.lines())
                self.open_message(app, "click")
                self.wait_asked(with_message, f"the title bars asked for with the message open, the choice {choice}")
                self.dismiss_message(app, app.messages()[0], "enter")
                self.close_and_expect(app)

    def test_switched_while_the_window_is_open(self):
        app = self.start("light")
        self.choose("dark")
        self.wait_asked([("on", WINDOW_TITLE, "0x00000000")], "the window's title bar once the choice is dark")
        self.choose("light")
        self.wait_asked([("on", WINDOW_TITLE, "0x00000000"), ("off", WINDOW_TITLE, "0x00000000")],
                        "the window's title bar once the choice is light again")
        self.assertEqual([line for line in self.lines() if line.startswith("colour scheme: ")],
                         ["colour scheme: light", "colour scheme: dark", "colour scheme: light"])
        self.close_and_expect(app)

    def test_switched_while_the_message_is_open(self):
        message = title_for(program())
        app = self.start("light")
        msg = self.open_message(app, "click")
        self.choose("dark")
        self.wait_asked([("on", WINDOW_TITLE, "0x00000000"), ("on", message, "0x00000000")],
                        "the title bars of the window and of its open message once the choice is dark")
        self.choose("light")
        self.wait_asked([("on", WINDOW_TITLE, "0x00000000"), ("on", message, "0x00000000"),
                         ("off", WINDOW_TITLE, "0x00000000"), ("off", message, "0x00000000")],
                        "the title bars of the window and of its open message once the choice is light")
        self.dismiss_message(app, msg, "enter")
        self.close_and_expect(app)

    def test_a_system_without_the_desktop_window_manager(self):
        overrides = self.s.prefix.env()["WINEDLLOVERRIDES"] + ";dwmapi="
        app = self.start("dark", env={"WINEDLLOVERRIDES": overrides})
        msg = self.open_message(app, "click")
        self.dismiss_message(app, msg, "enter")
        self.close_and_expect(app)
        lines = self.lines()
        self.assertIn("colour scheme: dark", lines)
        self.assertEqual(self.asked(), [], "title bars asked for on a system without the window manager")
        self.assertEqual([line for line in lines if line.startswith("dark title bar: ")],
                         ["dark title bar: the system has no desktop window manager (error 126)"])


if __name__ == "__main__":
    unittest.main()
