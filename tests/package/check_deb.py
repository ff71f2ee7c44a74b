"""Makes the Debian package a Linux user receives and checks it as Debian would: its
control fields, its files in the freedesktop layout under one application id, the
ecosystem's validators (desktop-file-validate, appstreamcli, lintian), and the extracted
program itself, started under Xvfb with a window manager: the window, the message and
the exit code.

Usage: check_deb.py BUILD_DIR APP_ID
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

BUILD = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("build/linux")
APP_ID = sys.argv[2] if len(sys.argv) > 2 else "org.example.HelloButton"
ICON_SIZES = (16, 32, 48, 64, 96, 128, 256)
MESSAGE = "this is a test named TForm1.Button1Click"

# Lintian warnings that stay, each with the reason it is right for this package. None today;
# a new warning fails the test until it is mended or explained here.
ACCEPTED_LINTIAN_WARNINGS = {}


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


def wait_for(what, probe, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out after {timeout}s waiting for {what}")


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for old in BUILD.glob("hellobutton_*.deb"):
            old.unlink()
        run("cpack", "-G", "DEB", cwd=BUILD)
        debs = sorted(BUILD.glob("hellobutton_*_amd64.deb"))
        if len(debs) != 1:
            raise AssertionError(f"cpack made {[d.name for d in debs]} in {BUILD}, expected one .deb")
        cls.deb = debs[0]
        cls.root = Path(tempfile.mkdtemp(prefix="hb-deb-"))
        run("dpkg-deb", "-x", str(cls.deb), str(cls.root))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        return run("dpkg-deb", "-f", str(self.deb), name).strip()

    def test_control_fields(self):
        depends = self.field("Depends")
        # Derived from the binary by dpkg-shlibdeps: versioned, and naming the libraries it links.
        for library in ("libc6 (>=", "libgtk-3-0 (>=", "libglib2.0-0 (>="):
            self.assertIn(library, depends)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 1, "a synopsis and a long description")
        self.assertEqual(self.field("Package"), "hellobutton")

    def test_files_follow_the_freedesktop_layout_under_one_id(self):
        usr = self.root / "usr"
        expected = [usr / "bin/hellobutton", usr / f"share/applications/{APP_ID}.desktop",
                    usr / f"share/metainfo/{APP_ID}.metainfo.xml", usr / "share/doc/hellobutton/copyright",
                    usr / "share/icons/hicolor/scalable/apps" / f"{APP_ID}.svg"]
        expected += [usr / f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
        for path in expected:
            self.assertTrue(path.is_file(), f"missing from the package: {path.relative_to(self.root)}")
        for n in ICON_SIZES:
            png = usr / f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png"
            self.assertIn(f"{n} x {n}", run("file", str(png)), png)
        desktop = (usr / f"share/applications/{APP_ID}.desktop").read_text()
        self.assertIn(f"\nIcon={APP_ID}\n", desktop)
        self.assertIn("\nExec=hellobutton\n", desktop)
        metainfo = (usr / f"share/metainfo/{APP_ID}.metainfo.xml").read_text()
        self.assertIn(f"<id>{APP_ID}</id>", metainfo)
        self.assertIn(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>', metainfo)

    def test_copyright_is_machine_readable_and_carries_the_licence(self):
        text = (self.root / "usr/share/doc/hellobutton/copyright").read_text()
        self.assertTrue(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nLicense: Expat\n", text)
        licence = (Path(__file__).resolve().parents[2] / "LICENSE").read_text()
        # The licence's own paragraphs, as the copyright file folds them.
        for line in licence.splitlines()[4:]:
            if line.strip():
                self.assertIn(" " + line.strip(), text)

    def test_validators_of_the_ecosystem(self):
        usr = self.root / "usr"
        run("desktop-file-validate", str(usr / f"share/applications/{APP_ID}.desktop"))
        run("appstreamcli", "validate", "--no-net", str(usr / f"share/metainfo/{APP_ID}.metainfo.xml"))
        result = subprocess.run(["lintian", "--no-tag-display-limit", str(self.deb)], capture_output=True, text=True)
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        errors = [t for t in tags if t.startswith("E:")]
        self.assertEqual(errors, [], "lintian errors")
        unexplained = [t for t in tags if t.startswith("W:") and t.split()[2] not in ACCEPTED_LINTIAN_WARNINGS]
        self.assertEqual(unexplained, [], "lintian warnings without a reason in ACCEPTED_LINTIAN_WARNINGS")

    def test_the_extracted_program_shows_its_window_and_message(self):
        with tempfile.TemporaryDirectory(prefix="hb-deb-x-") as tmp:
            read_fd, write_fd = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten",
                                     "tcp"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
            os.close(write_fd)
            display = ":" + os.read(read_fd, 64).decode().strip()
            os.close(read_fd)
            if xvfb.poll() is not None:
                raise AssertionError(f"Xvfb gave up {display}: another server holds it")
            env = dict(os.environ, DISPLAY=display, NO_AT_BRIDGE="1", G_DEBUG="fatal-criticals", HOME=tmp)
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            program = None
            try:
                wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
                    ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True, env=env).stdout)
                program = subprocess.Popen([str(self.root / "usr/bin/hellobutton")], env=env,
                                           stderr=subprocess.PIPE, text=True)
                search = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(program.pid), "--name"]

                def windows(name):
                    return subprocess.run(search + [name], capture_output=True, text=True, env=env).stdout.split()

                window = wait_for("the window Form1", lambda: windows("^Form1$"))[0]
                geometry = run("xdotool", "getwindowgeometry", window, env=env)
                self.assertIn("Geometry: 256x192", geometry, "the client area at 96 pixels per inch")
                # The button's centre, at (88, 74) 75 x 25 in the client area.
                run("xdotool", "mousemove", "--window", window, str(88 + 37), str(74 + 12), "click", "1", env=env)
                dialog = wait_for("the message", lambda: windows("^hellobutton$"))[0]
                print([ (w, run("xdotool", "getwindowname", w, env=env)) for w in windows(".")])
                self.assertEqual(run("xdotool", "getwindowname", dialog, env=env).strip(), "hellobutton")
                run("xdotool", "windowactivate", "--sync", dialog, "key", "Return", env=env)
                wait_for("the message to close", lambda: not windows("^hellobutton$"))
                run("wmctrl", "-c", "Form1", env=env)
                self.assertEqual(program.wait(timeout=15), 0)
                self.assertNotIn("CRITICAL", program.stderr.read())
            finally:
                if program and program.poll() is None:
                    program.kill()
                for process in (wm, xvfb):
                    process.terminate()
                    process.wait()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
