"""The message title follows the executable's file name: no directory, no
last extension."""

import shutil
import tempfile
import unittest
from pathlib import Path

from e2ecase import E2ECase, program, setUpModule, tearDownModule  # noqa: F401


class MessageTitleFromFileName(E2ECase):

    def test_copies_under_other_names(self):
        # Wine starts a file without an extension like any other (checked
        # here: the extension-less copy must show its window). Names beyond
        # ASCII must come through whole: the accented one is lost if the name
        # is read and written back in two different code pages, and the
        # Chinese one, which no Western ANSI code page holds, if it passes
        # through the ANSI code page at all.
        table = [
            ("hellobutton.exe", "hellobutton"),
            ("my.hello.button.exe", "my.hello.button"),
            ("hellobutton", "hellobutton"),
            ("héllo wörld.v2.exe", "héllo wörld.v2"),
            ("你好按钮.exe", "你好按钮"),
        ]
        source = program()
        with tempfile.TemporaryDirectory(prefix="hb-e2e-names-") as tmp:
            for name, title in table:
                with self.subTest(name=name):
                    folder = Path(tmp) / name.replace(".", "_")
                    folder.mkdir()
                    copy = folder / name
                    shutil.copy2(source, copy)
                    for dll in source.parent.glob("*.dll"):  # whatever the program loads from its folder
                        shutil.copy2(dll, folder / dll.name)
                    app = self.launch(copy)
                    msg = self.open_message(app, "click")
                    self.check_message(app, msg, title)
                    self.dismiss_message(app, msg, "escape")
                    self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
