"""Makes the Debian package a Linux user receives and checks it as Debian would: its
control fields, its files in the freedesktop layout under one application id, the
ecosystem's validators (desktop-file-validate, appstreamcli, lintian), the packaged
program's hardening (hardening-check) and the C library its Depends promise, and the
extracted program itself, started on the Linux end-to-end suite's private desktop: the
window, the message and the exit code.

Usage: check_deb.py BUILD_DIR APP_ID
"""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from elftools.elf.elffile import ELFFile  # Debian's python3-pyelftools

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e" / "gtk"))
import e2ecase  # noqa: E402  (the Linux end-to-end suite's desktop and checks)

BUILD = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("build/linux")
APP_ID = sys.argv[2] if len(sys.argv) > 2 else "org.example.HelloButton"
ICON_SIZES = (16, 32, 48, 64, 96, 128, 256)

# Lintian warnings that stay, each with the reason it is right for this package. None today;
# a new warning fails the test until it is mended or explained here.
ACCEPTED_LINTIAN_WARNINGS = {}

# What hardening-check (devscripts) must say of the packaged program: "yes" for every feature,
# except these, each with the only other answer that is right for this program and why.
HARDENING_EXCEPTIONS = {
    "Fortify Source functions": (
        "no, only unprotected functions found!",
        "FORTIFY checks a call only where the compiler knows the size of the buffer written. The program's "
        "one protectable C library import, memmove, is called by libstdc++'s own vector and copy code "
        "(__builtin_memmove on heap storage of run-time size), which _FORTIFY_SOURCE leaves unchecked at "
        "level 2 and at level 3 alike"),
    "Stack clash protection": (
        "unknown, no -fstack-clash-protection instructions found",
        "no function has a stack frame larger than a page or one that grows at run time, so there is "
        "nothing to probe"),
    "Control flow integrity": (
        "no, not found!",
        "the linker marks a program as CET-enabled only when every object it links is marked, and Debian "
        "12's C library start files (Scrt1.o, crti.o, crtn.o) are not; the build then leaves -fcf-protection "
        "out (cmake/hardening.cmake)"),
}
# The features that must be there whatever the program contains.
HARDENING_REQUIRED = ("Position Independent Executable", "Stack protected", "Read-only relocations",
                      "Immediate binding")

# The C library version that a version need of the program's stands for.
GLIBC_VERSION_NEEDS = {"GLIBC_ABI_DT_RELR": "2.36"}


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


def setUpModule():
    """Makes the package and extracts it into a temporary root, then starts the desktop."""
    for old in BUILD.glob("hellobutton_*.deb"):
        old.unlink()
    run("cpack", "-G", "DEB", cwd=BUILD)
    debs = sorted(BUILD.glob("hellobutton_*_amd64.deb"))
    if len(debs) != 1:
        raise AssertionError(f"cpack made {[d.name for d in debs]} in {BUILD}, expected one .deb")
    PACKAGE["deb"] = debs[0]
    PACKAGE["root"] = Path(tempfile.mkdtemp(prefix="hb-deb-"))
    run("dpkg-deb", "-x", str(debs[0]), str(PACKAGE["root"]))
    e2ecase.setUpModule()


def tearDownModule():
    e2ecase.tearDownModule()
    if "root" in PACKAGE:
        shutil.rmtree(PACKAGE["root"], ignore_errors=True)


# The package made for this run and the root it was extracted into.
PACKAGE = {}


class DebianPackage(unittest.TestCase):
    @property
    def deb(self):
        return PACKAGE["deb"]

    @property
    def root(self):
        return PACKAGE["root"]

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

    def test_hardening_as_debian_builds_its_programs(self):
        program = self.root / "usr/bin/hellobutton"
        result = subprocess.run(["hardening-check", str(program)], capture_output=True, text=True)
        found = dict(re.findall(r"^ ([^:\n]+): (.*)$", result.stdout, re.M))
        for feature in HARDENING_REQUIRED:
            self.assertEqual(found.get(feature), "yes", f"hardening-check: {feature}\n{result.stdout}")
        for feature, verdict in found.items():
            if verdict == "yes":
                continue
            expected, reason = HARDENING_EXCEPTIONS.get(feature, ("yes", None))
            self.assertEqual(verdict, expected, f"hardening-check: {feature}; accepted only because {reason}"
                             if reason else f"hardening-check: {feature}")

    def test_depends_promise_the_c_library_the_program_needs(self):
        # dpkg-shlibdeps derives the libc6 version from the symbols a program imports; a version
        # that the program needs without importing a symbol of it must still be promised.
        with open(self.root / "usr/bin/hellobutton", "rb") as f:
            verneed = ELFFile(f).get_section_by_name(".gnu.version_r")
            needed = [aux.name for library, auxes in verneed.iter_versions()
                      if library.name == "libc.so.6" for aux in auxes]
        versions = [GLIBC_VERSION_NEEDS.get(n) or n.removeprefix("GLIBC_") for n in needed]
        newest = max(versions, key=lambda v: tuple(int(part) for part in v.split(".")))
        promised = re.findall(r"(?:^|, )libc6 \(>= ([^)]+)\)", self.field("Depends"))
        self.assertTrue(promised, "Depends names no libc6 version")
        self.assertTrue(any(subprocess.run(["dpkg", "--compare-versions", v, "ge", newest]).returncode == 0
                            for v in promised),
                        f"the program needs glibc {newest} ({', '.join(needed)}), Depends promise libc6 >= "
                        f"{' and '.join(promised)}")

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


class ExtractedProgram(e2ecase.E2ECase):
    """The program as the package installs it, on the end-to-end suite's private desktop:
    the window and the message as that suite checks them, and a clean exit."""

    def test_window_message_and_exit(self):
        self.d.set_ppi(120)
        app = self.launch(PACKAGE["root"] / "usr/bin/hellobutton")
        (width, height), button = e2ecase.LAYOUT[120]
        window = app.main_window()
        self.assertEqual((window["title"], window["client"][2:]), ("Form1", (width, height)))
        self.assertEqual(self.the_button(app.tree())["window"], button)
        self.d.screenshot("package-window-120.png", window["frame"])
        message = self.open_message(app, "click")
        self.check_message(app, message, "hellobutton")
        self.dismiss_message(app, message, "enter")
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
