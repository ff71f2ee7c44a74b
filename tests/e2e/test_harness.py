"""The harness's own rules that modules run side by side rely on, checked without Wine or a
display: a module's Wine prefix made from the run's template shares only Wine's DLLs with
it and copies the rest, afresh each time, and refuses a template that is missing or stale;
a resolution is written into the registry file only of a prefix that holds the other
settings; a probe that missed its deadline answers no later question with the late
answer."""

import os
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path
from unittest import mock

import harness


class PrefixFromTemplate(unittest.TestCase):

    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="hb-e2e-prefix-")
        self.addCleanup(tmp.cleanup)
        self.root = Path(tmp.name)
        self.template = self.root / "template"
        files = {
            "drive_c/windows/system32/kernel32.dll": "shared",
            "drive_c/windows/winsxs/manifests/common.manifest": "shared",
            "drive_c/windows/win.ini": "copied",
            "drive_c/windows/Fonts/tahoma.ttf": "copied",
            "drive_c/users/me/Documents/note.txt": "copied",
            "user.reg": "copied",
            "system.reg": "copied",
            harness.PREFIX_STAMP: "copied",
        }
        for name, kind in files.items():
            path = self.template / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(harness.PREFIX_SETTINGS_VERSION + "\n" if name == harness.PREFIX_STAMP else name)
        (self.template / "dosdevices").mkdir()
        (self.template / "dosdevices" / "c:").symlink_to("../drive_c")
        self.files = files
        # No wineserver is asked to stop: none runs for these folders.
        patcher = mock.patch.object(harness.Prefix, "kill_server")
        patcher.start()
        self.addCleanup(patcher.stop)

    def copy(self):
        prefix = harness.Prefix(self.root / "module", template=self.template)
        prefix.copy_template()
        return prefix.path

    def test_shares_wines_dlls_and_copies_the_rest(self):
        copy = self.copy()
        for name, kind in self.files.items():
            with self.subTest(file=name):
                same = os.path.samefile(copy / name, self.template / name)
                self.assertEqual(same, kind == "shared", f"{name} should be {kind}")
                self.assertEqual((copy / name).read_text(), (self.template / name).read_text())
        self.assertEqual(os.readlink(copy / "dosdevices" / "c:"), "../drive_c", "the drive's link, as a link")
        self.assertTrue(harness.Prefix(copy).ready())

    def test_a_copy_is_made_afresh(self):
        copy = self.copy()
        (copy / "drive_c" / "left-by-a-test.log").write_text("x")
        (copy / "user.reg").write_text("changed by a test")
        self.copy()
        self.assertFalse((copy / "drive_c" / "left-by-a-test.log").exists())
        self.assertEqual((copy / "user.reg").read_text(), "user.reg")
        self.assertEqual((self.template / "user.reg").read_text(), "user.reg", "the template changed")

    def test_a_missing_or_stale_template_is_refused(self):
        (self.template / harness.PREFIX_STAMP).write_text("stale\n")
        with self.assertRaisesRegex(harness.HarnessError, "missing or stale: make it with `harness.py prepare`"):
            self.copy()
        with self.assertRaisesRegex(harness.HarnessError, "is its own template"):
            (self.template / harness.PREFIX_STAMP).write_text(harness.PREFIX_SETTINGS_VERSION + "\n")
            harness.Prefix(self.template, template=self.template).copy_template()


# A user.reg as Wine writes it, with the settings a prepared prefix holds.
USER_REG = textwrap.dedent("""\
    WINE REGISTRY Version 2
    ;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000

    [Control Panel\\\\Desktop] 1797568118
    #time=1dd8ea840da7770
    "DpiScalingVer"=dword:00001018
    "LogPixels"=dword:00000060

    [Control Panel\\\\Desktop\\\\WindowMetrics] 1797568118
    "LogPixels"=dword:00000060

    [Software\\\\Wine\\\\X11 Driver] 1797568118
    #time=1dd8ea840da727a
    "Managed"="N"
""")


class ResolutionInTheRegistryFile(unittest.TestCase):
    """A prefix that holds the settings already gets its new LogPixels written into its
    user.reg, in the desktop's key alone; any other falls back to regedit (False)."""

    def test_only_a_prefix_with_the_settings_is_edited(self):
        rows = [
            ("a prepared prefix", USER_REG, True),
            ("no Managed=N", USER_REG.replace('"Managed"="N"', '"Managed"="Y"'), False),
            ("no DpiScalingVer", USER_REG.replace('"DpiScalingVer"=dword:00001018\n', ""), False),
            ("no LogPixels in the desktop's key", USER_REG.replace('"LogPixels"=dword:00000060\n\n[Control', "\n[Control", 1),
             False),
            ("no user.reg", None, False),
        ]
        for name, text, edited in rows:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="hb-e2e-reg-") as tmp:
                prefix = harness.Prefix(tmp)
                if text is not None:
                    (prefix.path / "user.reg").write_text(text)
                self.assertEqual(prefix._set_log_pixels(150), edited)
                if text is None:
                    continue
                after = (prefix.path / "user.reg").read_text()
                expected = text.replace('"LogPixels"=dword:00000060', '"LogPixels"=dword:00000096', 1) if edited else text
                self.assertEqual(after, expected)


# A stand-in for `e2eprobe serve`, started by the harness in place of the Wine loader: it
# answers "ping" at once and "slow" after a second.
FAKE_PROBE = textwrap.dedent("""
    import json, sys, time
    for line in sys.stdin:
        command = line.split()[0]
        if command == "quit":
            break
        if command == "slow":
            time.sleep(1)
        print(json.dumps({"pong": True} if command == "ping" else {"answer": command}), flush=True)
""")


class ProbeDeadline(unittest.TestCase):

    def test_a_late_answer_is_not_taken_for_the_next_one(self):
        with tempfile.TemporaryDirectory(prefix="hb-e2e-probe-") as tmp:
            loader = Path(tmp) / "loader"
            # The harness starts [WINE, probe, "serve"]: this loader runs the fake probe.
            loader.write_text(f"#!/bin/sh\nexec {sys.executable} {Path(tmp) / 'probe.py'}\n")
            loader.chmod(0o755)
            (Path(tmp) / "probe.py").write_text(FAKE_PROBE)
            (Path(tmp) / "probe.exe").write_text("")
            with mock.patch.object(harness, "WINE", str(loader)):
                probe = harness.Probe(Path(tmp) / "probe.exe", dict(os.environ))
                probe.start()
                try:
                    with self.assertRaisesRegex(harness.HarnessError, "did not answer 'slow' within 0.2s"):
                        probe.ask("slow", timeout=0.2)
                    self.assertEqual(probe.ask("fast", timeout=5), {"answer": "fast"})
                finally:
                    probe.stop()


if __name__ == "__main__":
    unittest.main()
