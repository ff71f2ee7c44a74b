"""The message title follows the executable's file name: no directory, no last
extension, whatever the name is. Copies of the program under other names (with several
dots, none, a leading one, and letters beyond ASCII) title their message after the name."""

import shutil
import tempfile
import unittest
from pathlib import Path

from e2ecase import E2ECase, program, setUpModule, tearDownModule  # noqa: F401


class MessageTitleFromFileName(E2ECase):

    def test_copies_under_other_names(self):
        table = [
            ("hellobutton", "hellobutton"),
            ("hellobutton.bin", "hellobutton"),
            ("my.hello.button.v2", "my.hello.button"),
            ("grüß.dich.knöpfchen", "grüß.dich"),
            (".hellobutton", ".hellobutton"),
        ]
        self.d.set_ppi(96)
        source = program()
        with tempfile.TemporaryDirectory(prefix="hb-gtk-e2e-names-") as tmp:
            for n, (name, title) in enumerate(table):
                with self.subTest(name=name):
                    folder = Path(tmp) / str(n)
                    folder.mkdir()
                    copy = folder / name
                    shutil.copy2(source, copy)
                    app = self.launch(copy)
                    msg = self.open_message(app, "click")
                    self.check_message(app, msg, title)
                    self.d.move_away()
                    self.d.screenshot(f"message-title-{n}.png", msg[0]["frame"])
                    self.dismiss_message(app, msg, "escape")
                    self.d.wm_close(app.main)
                    self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main()
