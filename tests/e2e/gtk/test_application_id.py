"""One application id names the program to the desktop. A Wayland shell finds a window's
desktop entry, name and icon by the app id of its toplevel; an X11 shell by the window's
WM_CLASS and the entry's StartupWMClass. The program as `cmake --install` puts it in place
(into a temporary prefix, from the build HB_BUILD_DIR names) must give, on either kind of
session, the id its installed desktop entry has: the entry's id (its file name), its
StartupWMClass and its icon name are one id, and the installed program gives its windows
that id as the Wayland app id and as both halves of WM_CLASS on X.

The Wayland app id is read from what the program asks of the compositor (its
WAYLAND_DEBUG=client log, xdg_toplevel.set_app_id) and from the compositor's own view of
the window; WM_CLASS from X (python3-xlib); the entry with GLib's own reader (Gio)."""

import os
import shutil
import subprocess
import tempfile
import unittest
import warnings
from pathlib import Path

from e2ecase import (PROGRAM_ENV, HarnessError, WaylandCase, program,  # noqa: F401
                     set_up_wayland_module, tearDownModule as tear_down_desktop, wait_for)

INSTALLED = {}


def build_dir():
    """The linux build that made the program under test: HB_BUILD_DIR, else the program's
    own folder, where the build puts it."""
    folder = Path(os.environ.get("HB_BUILD_DIR") or program().parent)
    if not (folder / "CMakeCache.txt").is_file():
        raise HarnessError(f"{folder} is not a CMake build folder (HB_BUILD_DIR names the linux build)")
    return folder


def setUpModule():
    """Installs the build into a temporary prefix, as a person or a package would, then
    starts the desktop."""
    prefix = Path(tempfile.mkdtemp(prefix="hb-install-"))
    INSTALLED["prefix"] = prefix
    r = subprocess.run(["cmake", "--install", str(build_dir()), "--prefix", str(prefix)],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if r.returncode != 0:
        raise HarnessError(f"cmake --install failed: {r.stdout.decode(errors='replace')}")
    set_up_wayland_module()


def tearDownModule():
    tear_down_desktop()
    if "prefix" in INSTALLED:
        shutil.rmtree(INSTALLED["prefix"], ignore_errors=True)


def installed_entry():
    """(desktop entry id, its StartupWMClass, its Icon) of the one installed entry, read
    with GLib's reader of the key-file format desktop entries are written in."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", ImportWarning)  # gi's importer predates Python's newer protocol
        from gi.repository import GLib
    entries = sorted((INSTALLED["prefix"] / "share" / "applications").glob("*.desktop"))
    if len(entries) != 1:
        raise AssertionError(f"cmake --install put {[e.name for e in entries]} in share/applications, expected one")
    keys = GLib.KeyFile()
    keys.load_from_file(str(entries[0]), GLib.KeyFileFlags.NONE)
    group = "Desktop Entry"
    return (entries[0].name[:-len(".desktop")], keys.get_string(group, "StartupWMClass"),
            keys.get_string(group, "Icon"))


class OneApplicationId(WaylandCase):

    def setUp(self):
        self.entry_id, self.wm_class, self.icon = installed_entry()
        self.exe = INSTALLED["prefix"] / "bin" / "hellobutton"
        self.d.set_ppi(96)

    def test_entry_names_itself_consistently(self):
        self.assertEqual(self.wm_class, self.entry_id, "the entry's StartupWMClass")
        self.assertEqual(self.icon, self.entry_id, "the entry's icon name")

    def test_wayland_app_id_is_the_entry_id(self):
        app = self.launch(self.exe)
        self.assertIn("display GdkWaylandDisplay", app.debug_log(), "the display GTK opened")
        msg = self.open_message(app, "click")
        # Every toplevel, the message too, carries the id, so a shell groups them together.
        asked = {surface: t["app_id"] for surface, t in app.toplevels().items()}
        self.assertEqual(asked, {app.main: self.entry_id, msg[0]["id"]: self.entry_id},
                         "the app id each toplevel sent (xdg_toplevel.set_app_id)")
        self.assertEqual(sorted(w["app_id"] for w in app.windows()), [self.entry_id] * 2,
                         "the app id the compositor knows the windows by")
        self.dismiss_message(app, msg, "enter")
        self.close_window(app, "close-button")
        self.assert_exit(app, 0, "closing the window")

    def test_x11_wm_class_is_the_entry_id(self):
        x = self.d.x
        env = self.d.program_env({**PROGRAM_ENV, "NO_AT_BRIDGE": "1"})
        with open(self.d.scratch / "x11-app-id.stderr", "wb") as err:
            proc = subprocess.Popen([str(self.exe)], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=err)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        window = wait_for(f"the X window of {self.exe.name}",
                          lambda: proc.poll() is None and next(iter(x.windows_of(proc.pid)), None))
        self.assertEqual(x.title(window), "Form1")
        # WM_CLASS holds two names, the instance and the class; GTK sets both from the id.
        self.assertEqual(tuple(x.window(window).get_wm_class()), (self.entry_id, self.entry_id), "WM_CLASS")
        x.ask_to_close(window)
        self.assertEqual(proc.wait(10), 0, "exit code after the close request")
        self.assertEqual((self.d.scratch / "x11-app-id.stderr").read_text(), "", "standard error")


if __name__ == "__main__":
    unittest.main()
