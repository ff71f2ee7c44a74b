"""The program as people on other desktops meet it: a file name from an older system, a
caption that is not valid UTF-8, the desktop's language on the message's button, and a
caption's access key. Each text is read through the accessibility tree while the message
is open, as a screen reader reads it.

A copy of the program named "hello" + the Latin-1 byte 0xE9, and the
hellobutton_latin1caption build, live through that reading and show U+FFFD where the
invalid byte was. In Spanish and French (locales compiled into the build directory,
HB_LOCPATH) the message's button reads "Aceptar" and "Valider", GTK's own words, while
"Abort", which GTK has no word for, stays English. Alt+B presses the
hellobutton_accesskey build's button, whose caption "&Button1 A&&B_c" reads
"Button1 A&B_c" (one literal "&", a literal "_" that is no access key: Alt+C presses
nothing), and nothing in the plain program."""

import os
import shutil
import tempfile
import unittest
from pathlib import Path

from e2ecase import (BUTTON_TEXT, E2ECase, accesskey_program, find_all, holds_for, latin1caption_program,  # noqa: F401
                     program, setUpModule, tearDownModule)

REPLACEMENT = "\ufffd"


class TextThatIsNotUtf8(E2ECase):

    def read_everything_while_the_message_is_open(self, app, title, button):
        """Opens the message, reads the whole tree and the titles while it is open, and
        closes the program; it must live through the reading and end with exit code 0."""
        self.assertEqual(self.the_button(app.tree())["name"], button, "the button's accessible name")
        msg = self.open_message(app, "click")
        window, alert = msg
        self.assertEqual(window["title"], title, "the message's title as X shows it")
        tree = app.tree()
        alerts = find_all(tree, "alert")
        self.assertEqual([a["name"] for a in alerts], [title], "the message's accessible name is its title")
        self.assertEqual(self.the_button(tree)["name"], button)
        self.assertTrue(app.running(), "the program ended while its texts were read")
        self.dismiss_message(app, msg, "enter")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")

    def test_a_latin1_file_name_titles_the_message_with_a_replacement(self):
        # "hello" and é in Latin-1: the byte 0xE9 begins no valid UTF-8 sequence here.
        self.d.set_ppi(96)
        with tempfile.TemporaryDirectory(prefix="hb-gtk-e2e-latin1-") as tmp:
            copy = Path(os.fsdecode(os.fsencode(tmp) + b"/hello\xe9"))
            shutil.copy2(program(), copy)
            app = self.launch(copy)
            self.read_everything_while_the_message_is_open(app, "hello" + REPLACEMENT, BUTTON_TEXT)

    def test_a_latin1_caption_shows_a_replacement(self):
        # The caption 'Caf'#233' au lait': the description holds the Latin-1 byte.
        self.d.set_ppi(96)
        app = self.launch(latin1caption_program())
        self.read_everything_while_the_message_is_open(app, "hellobutton_latin1caption",
                                                       "Caf" + REPLACEMENT + " au lait")


class DesktopLanguage(E2ECase):

    def launch_in(self, locale, exe=None, **kw):
        locpath = os.environ.get("HB_LOCPATH")
        if not locpath or not Path(locpath, locale).is_dir():
            self.fail(f"the compiled locale {locale} is missing from HB_LOCPATH={locpath!r} (CTest sets it)")
        return self.launch(exe, env={"LOCPATH": locpath, "LANG": locale, "LC_ALL": locale, "LANGUAGE": ""}, **kw)

    def test_the_messages_button_reads_as_the_desktops_own_dialogs(self):
        # GTK's own catalogue gives the word; everything else about the message stays.
        self.d.set_ppi(96)
        for locale, ok, dismiss in [("es_ES.UTF-8", "Aceptar", "enter"), ("fr_FR.UTF-8", "Valider", "escape"),
                                    ("C.UTF-8", "OK", "enter")]:
            with self.subTest(locale=locale):
                app = self.launch_in(locale) if locale != "C.UTF-8" else self.launch()
                msg = self.open_message(app, "click")
                self.check_message(app, msg, "hellobutton", ok=ok)
                self.d.move_away()
                self.d.screenshot(f"message-{locale}.png", msg[0]["frame"])
                self.dismiss_message(app, msg, dismiss)
                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window")

    def test_words_gtk_does_not_translate_stay_english(self):
        # The error box: GTK translates OK, and has no word of its own for Abort.
        from e2ecase import nores_program
        self.d.set_ppi(96)
        exe = nores_program()
        app = self.launch_in("es_ES.UTF-8", exe, main=lambda w: "dialog" in w["types"],
                             what=f"the error box of {exe.name}")
        tree, alerts = app.wait_tree("the error box in the accessibility tree",
                                     lambda t: [a for a in find_all(t, "alert")
                                                if len(find_all(a, "push button", showing=True)) == 2])
        names = sorted(b["name"] for b in find_all(alerts[0], "push button", showing=True))
        self.assertEqual(names, ["Abort", "Aceptar"])
        self.d.key("Return")
        self.assert_exit(app, 217, "answering the error box")
        self.assertIn("unhandled error: OK", app.debug_log(), "Aceptar is the default, OK")


class AccessKeys(E2ECase):

    def test_alt_and_the_marked_letter_press_the_button(self):
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                self.d.set_ppi(ppi)
                app = self.launch(accesskey_program())
                # The caption "&Button1 A&&B_c" reads as "Button1 A&B_c": the marker is no
                # letter of it, "&&" is one "&", and the "_" is a letter like any other.
                self.assertEqual(self.the_button(app.tree())["name"], "Button1 A&B_c")
                # Only the marked letter is an access key: not the one after the "_".
                self.d.key("alt+c")
                self.assertTrue(holds_for(lambda: app.running() and not app.dialogs(), 0.7),
                                "Alt+C pressed the button: its literal '_' became a mnemonic")
                msg = self.open_message(app, "access-key")
                self.check_message(app, msg, "hellobutton_accesskey")
                self.dismiss_message(app, msg, "escape")
                self.d.wm_close(app.main)
                self.assert_exit(app, 0, "closing the window")

    def test_a_caption_without_a_marker_has_no_access_key(self):
        self.d.set_ppi(96)
        app = self.launch()
        self.d.key("alt+b")
        self.assertTrue(holds_for(lambda: app.running() and not app.dialogs(), 0.7),
                        "Alt+B pressed a button whose caption marks no access key")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main()
