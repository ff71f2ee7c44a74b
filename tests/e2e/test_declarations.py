"""What the executable declares to Windows, seen from the running program: visual-style
common controls from the manifest, and DPI awareness taken from the manifest alone.

The program reports what it observes of itself in its diagnostic log, which it writes
only when asked (here through the "<name>_debuglog" environment variable); another
process cannot learn a target's DPI awareness under Wine.

Wine 8 reads a manifest's windowsSettings only when that element is in the version 3
assembly namespace with each setting in its own namespace; the program's manifest puts
the whole windowsSettings element in the settings namespace, which Windows reads as
well but Wine ignores. So under Wine the real executable runs unaware, and the effect of
its dpiAware setting cannot be observed here. A test-only build carrying the same
settings in the layout Wine reads shows that the program takes its awareness from its
manifest and sets none itself; the resource test checks the real manifest byte for byte.
Wine also never stretches an unaware program's bitmap, so sharp text at 144 pixels per
inch cannot be told from stretched text here either."""

import os
import unittest
from pathlib import Path

import harness
from e2ecase import E2ECase, HarnessError, program, setUpModule, tearDownModule  # noqa: F401

LOG_NAME = "hb-declarations.log"


def variant(env, name):
    exe = Path(os.environ.get(env) or harness.DEFAULT_BUILD / f"{name}.exe")
    if not exe.is_file():
        raise HarnessError(f"test-only build not found: {exe} (set {env})")
    return exe


class Declarations(E2ECase):

    def diagnostics(self, exe):
        """Starts exe with its diagnostic log on, closes it, and returns the log's lines."""
        log = self.s.prefix.path / "drive_c" / LOG_NAME
        if log.exists():
            log.unlink()
        variable = f"{Path(exe).stem}_debuglog"
        os.environ[variable] = "C:\\" + LOG_NAME
        try:
            app = self.launch(exe)
            self.close_and_expect(app)
        finally:
            del os.environ[variable]
        self.assertTrue(log.exists(), f"{exe.name} wrote no diagnostic log")
        return log.read_text().splitlines()

    def reported(self, lines, key):
        values = [line[len(key) + 1:] for line in lines if line.startswith(key + " ")]
        self.assertEqual(len(values), 1, f"one '{key}' line expected in {lines}")
        return values[0]

    def test_common_controls_and_dpi_awareness_follow_the_manifest(self):
        self.s.set_ppi(144)
        rows = [
            # exe, common controls 6 loaded from the side-by-side store, awareness (None: not
            # observable under Wine, see the module's comment)
            (program(), True, None),
            (variant("HB_WINEMANIFEST_EXE", "hellobutton_winemanifest"), True, "system"),
            (variant("HB_NOMANIFEST_EXE", "hellobutton_nomanifest"), False, "unaware"),
        ]
        for exe, themed, awareness in rows:
            with self.subTest(exe=exe.name):
                lines = self.diagnostics(exe)
                self.assertEqual(self.reported(lines, "desktop resolution"), "144")
                comctl = self.reported(lines, "common controls").lower()
                in_store = "\\winsxs\\" in comctl and "common-controls_6595b64144ccf1df_6." in comctl
                self.assertEqual(in_store, themed, f"common controls loaded from {comctl}")
                observed = self.reported(lines, "dpi awareness")
                if awareness is None:
                    print(f"{exe.name}: DPI awareness under Wine: {observed} (not asserted)")
                else:
                    self.assertEqual(observed, awareness)
                self.assertIn("application icon MAINICON", lines)

    def test_window_shows_the_application_icon(self):
        # Read from inside the program: icons are its own handles. Each class icon must show
        # the pixels of the MAINICON image of the same size.
        for ppi in (96, 144):
            with self.subTest(ppi=ppi):
                self.s.set_ppi(ppi)
                app = self.launch()
                font = app.main_window(fonts=True)["font"]
                self.assertTrue(font["answered"], f"cannot look inside the program: {font}")
                icons = font["icons"]
                self.assertTrue(icons["mainicon_found"], "MAINICON is not in the executable")
                self.assertTrue(icons["big_size"] > 0 and icons["small_size"] > 0, f"no class icons: {icons}")
                self.assertLess(icons["small_size"], icons["big_size"], f"small and big icons: {icons}")
                self.assertTrue(icons["big_is_mainicon"], f"the big icon is not MAINICON: {icons}")
                self.assertTrue(icons["small_is_mainicon"], f"the small icon is not MAINICON: {icons}")
                self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
