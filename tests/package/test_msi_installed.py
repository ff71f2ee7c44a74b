"""The Windows installer as an administrator and a user meet it, under Wine, in a Wine prefix
of its own made for this run (the end-to-end suite's way of making one, with the suite's
test desktop and probe): a silent install, the files, the Start-menu shortcut and the
Add/Remove Programs entry it leaves, the installed program started from the shortcut's
target, a later version installed over it, an earlier one refused, and a silent uninstall
after which the prefix holds nothing of the program that it did not hold before.

Environment (CTest sets it; see cmake/msi.cmake):
    HB_BUILD              the Windows build, whose `cpack` made hellobutton-<version>-x64.msi
    HB_VERSION            the project's version, the package's
    HB_MSI_UPGRADE_CODE   the package's upgrade code
    HB_MAINICON           the program's icon (.ico), as the build renders it
    HB_EXE, HB_PROBE_EXE, HB_SCREENSHOTS   as for the end-to-end suite
"""

import json
import os
import shutil
import subprocess
import sys
import time
import unittest
import uuid
from pathlib import Path, PureWindowsPath

import pylnk  # python3-liblnk: reads the shell-link format of a .lnk file

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import e2ecase  # noqa: E402  (the Windows end-to-end suite's session and checks)
import harness  # noqa: E402
import wine_registry  # noqa: E402
from msi_packaging import later, make_package  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]
PRODUCT_NAME = "Hello Button"
PUBLISHER = "The hellobutton developers"
INSTALL_DIR = ("Program Files", "HelloButton")
INSTALLED_FILES = {"hellobutton.exe", "README.md", "LICENSE"}
SHORTCUT = "Hello Button.lnk"
# Windows Installer's exit code for a failed install, and the package's words when it
# refuses to replace a later version.
ERROR_INSTALL_FAILURE = 1603
DOWNGRADE_MESSAGE = ("A later version of Hello Button is already installed. "
                     "Remove it first (Settings, Apps) to install this one.")
# Windows Installer's own registration keys, which Windows has from the start and a fresh
# Wine prefix only from the first install on: the uninstall empties them and leaves them.
INSTALLER_CONTAINERS = {
    ("HKLM", "software\\classes\\installer"),
    ("HKLM", "software\\classes\\installer\\features"),
    ("HKLM", "software\\classes\\installer\\products"),
    ("HKLM", "software\\classes\\installer\\upgradecodes"),
    ("HKLM", "software\\microsoft\\windows\\currentversion\\installer\\upgradecodes"),
    ("HKLM", "software\\microsoft\\windows\\currentversion\\installer\\userdata"),
    ("HKLM", "software\\microsoft\\windows\\currentversion\\installer\\userdata\\s-1-5-18"),
    ("HKLM", "software\\microsoft\\windows\\currentversion\\installer\\userdata\\s-1-5-18\\components"),
    ("HKLM", "software\\microsoft\\windows\\currentversion\\installer\\userdata\\s-1-5-18\\products"),
}
# Likewise the folder where Windows Installer keeps the packages it installed, and their icons.
INSTALLER_FOLDER = "drive_c/windows/Installer"
UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"


def setting(name):
    value = os.environ.get(name)
    if not value:
        raise harness.HarnessError(f"{name} is not set: run this test through `ctest --preset windows`")
    return value


BUILD = Path(setting("HB_BUILD"))
VERSION = setting("HB_VERSION")
UPGRADE_CODE = uuid.UUID(setting("HB_MSI_UPGRADE_CODE"))
WORK = BUILD / "msi-test"
PREFIX = WORK / "wineprefix"


def product_code(version):
    """What the package's build derives the product code from: the upgrade code and the
    version, as a name-based (SHA-1) UUID."""
    return "{" + str(uuid.uuid5(UPGRADE_CODE, version)).upper() + "}"


def packed(guid):
    """A GUID as Windows Installer's registration keys write it: each of the first three
    fields reversed, and the two digits of each later byte swapped."""
    hexdigits = guid.strip("{}").replace("-", "")
    head = hexdigits[:8][::-1] + hexdigits[8:12][::-1] + hexdigits[12:16][::-1]
    return (head + "".join(hexdigits[i + 1] + hexdigits[i] for i in range(16, 32, 2))).upper()


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def unix_path(path):
    """A C: path of the prefix as a path of this machine."""
    p = PureWindowsPath(path)
    if p.drive.upper() != "C:":
        raise AssertionError(f"{path} is not on the prefix's drive C:")
    return PREFIX / "drive_c" / Path(*p.parts[1:])


def mentions_program(text):
    text = text.lower()
    marks = ["hellobutton", "hello button", str(UPGRADE_CODE), packed(str(UPGRADE_CODE)).lower()]
    for version in (VERSION, later(VERSION)):
        marks += [product_code(version).lower().strip("{}"), packed(product_code(version)).lower()]
    return any(mark in text for mark in marks)


def file_tree(root):
    """Every file and folder under root (not following links), relative to it."""
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def setUpModule():
    # A prefix of its own, made afresh by the session the way the end-to-end suite makes its
    # prefix: one whose registry and files hold what Wine put there and nothing else.
    harness.Prefix(PREFIX).kill_server()
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    started = time.monotonic()
    e2ecase.setUpModule(prefix=PREFIX)
    harness.log(f"fresh Wine prefix and test desktop ready in {time.monotonic() - started:.1f}s")


def tearDownModule():
    e2ecase.tearDownModule()


class InstalledPackage(e2ecase.E2ECase):
    """One administrator's life with the package, step by step: each step needs the one
    before, so they run in order in one test."""

    def step(self, what):
        now = time.monotonic()
        if getattr(self, "_step", None):
            harness.log(f"{self._step}: done in {now - self._step_started:.1f}s")
        self._step, self._step_started = what, now

    # -- what the package does to the prefix
    def msiexec(self, *args, expect=0, log=None):
        """Runs Windows Installer's command line in the prefix, silently, and returns its log
        (written to the test's folder, outside the prefix)."""
        log_path = WORK / f"{log}.log"
        command = [harness.WINE, *args, "/qn", "/l*v", windows_path(log_path)]
        r = subprocess.run(command, env=self.s.prefix.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=180)
        text = read_log(log_path)
        self.assertEqual(r.returncode, expect, f"exit code of {' '.join(args)}; the end of its log:\n{text[-3000:]}")
        return text

    def refused_downgrade(self, msi):
        """An earlier version, started as a double-click starts it (with the full interface),
        says why it does not install, and ends with Windows Installer's failure. The probe
        starts it, because only a Windows process sees the whole exit code (the shell sees
        the code's low byte)."""
        msiexec = "C:\\windows\\system32\\msiexec.exe"
        log = WORK / "downgrade.log"
        starter = subprocess.Popen([harness.WINE, str(self.s.probe_exe), "run", msiexec, "/i", windows_path(msi),
                                    "/l*v", windows_path(log)],
                                   env=self.s.prefix.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            seen = []

            def shown():
                if starter.poll() is not None:
                    raise harness.HarnessError(f"msiexec ended before it showed a message: {starter.stdout.read()}; "
                                               f"the end of its log:\n{read_log(log)[-3000:]}")
                seen[:] = self.s.windows()
                return [w for w in seen if w["class"] == harness.MESSAGE_CLASS]
            try:
                box = e2ecase.wait_for("the refusal's message box", shown, timeout=60)[0]
            except harness.HarnessError as e:
                raise harness.HarnessError(f"{e}; every window shown: {seen}") from None
            texts = [c["text"] for c in box["children"] if c["class"].lower() == "static" and c["text"]]
            self.assertEqual(texts, [DOWNGRADE_MESSAGE], "the text of the refusal")
            self.s.screenshot("refused-downgrade.png", box["rect"])
            ok = [c for c in box["children"] if c["class"].lower() == "button" and c["id"] == 1]
            self.assertTrue(ok, f"the refusal has no OK button: {box}")
            self.s.click_center(ok[0]["rect"])
            out, _ = starter.communicate(timeout=60)
        finally:
            if starter.poll() is None:
                starter.kill()
                starter.wait()
        answers = [json.loads(line) for line in out.decode().splitlines() if line.strip()]
        self.assertEqual(answers[-1].get("exit_code"), ERROR_INSTALL_FAILURE, f"msiexec's exit code: {answers}")

    def registry(self):
        with self.s.wine_stopped():
            return wine_registry.Registry(PREFIX)

    def entries_named(self, hklm):
        """The Add/Remove Programs entries of this program, in both registry views."""
        found = {}
        for key in (UNINSTALL_KEY, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"):
            for name in hklm.subkeys(key):
                values = hklm.values(f"{key}\\{name}")
                if values.get("DisplayName") == PRODUCT_NAME:
                    found[f"{key}\\{name}"] = values
        return found

    def program_paths(self):
        """Every file and folder in the prefix whose name is the program's."""
        return sorted(p for p in file_tree(PREFIX / "drive_c") if "hellobutton" in Path(p).name.lower()
                      or PRODUCT_NAME.lower() in Path(p).name.lower())

    def expected_program_paths(self, version):
        shortcut = self.the_shortcut()
        menu = shortcut.parent.relative_to(PREFIX / "drive_c")
        icon = f"windows/Installer/{product_code(version)}/hellobutton.ico"
        return sorted(["/".join(INSTALL_DIR), "/".join(INSTALL_DIR) + "/hellobutton.exe", str(menu),
                       str(menu / SHORTCUT), icon])

    def the_shortcut(self):
        """The one Start-menu shortcut. The package installs per machine, which puts it into
        the Start menu of all users; Wine 8 puts it into the user's own Start menu instead,
        so either is accepted, but only one shortcut and only in a folder of the program."""
        drive = PREFIX / "drive_c"
        menus = [drive / "ProgramData/Microsoft/Windows/Start Menu/Programs",
                 *drive.glob("users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")]
        found = [p for menu in menus if menu.is_dir() for p in menu.rglob("*.lnk")]
        self.assertEqual(len(found), 1, f"Start-menu shortcuts: {found}")
        shortcut = found[0]
        self.assertEqual(shortcut.name, SHORTCUT)
        self.assertEqual(shortcut.parent.name, PRODUCT_NAME, "the shortcut's folder")
        self.assertIn(shortcut.parent.parent, menus, "the shortcut's folder is not in a Start menu")
        return shortcut

    # -- the checks of an installed version
    def check_files(self):
        folder = PREFIX.joinpath("drive_c", *INSTALL_DIR)
        self.assertEqual({p.name for p in folder.iterdir()}, INSTALLED_FILES, f"the files in {folder}")
        originals = {"hellobutton.exe": Path(setting("HB_EXE")), "README.md": SOURCE / "README.md",
                     "LICENSE": SOURCE / "LICENSE"}
        for name, original in originals.items():
            self.assertEqual((folder / name).read_bytes(), original.read_bytes(), f"{name} differs from {original}")
        self.assertFalse(PREFIX.joinpath("drive_c", "Program Files (x86)", INSTALL_DIR[1]).exists(),
                         "the 64-bit program went to the 32-bit Program Files")

    def check_shortcut(self):
        """The shortcut starts the installed program in its folder, with the program's icon;
        returns the target as a path of this machine."""
        link = pylnk.file()
        link.open(str(self.the_shortcut()))
        try:
            target, workdir = link.local_path, link.working_directory
            icon, index, arguments = link.icon_location, link.icon_index, link.command_line_arguments
        finally:
            link.close()
        installed = "C:\\" + "\\".join(INSTALL_DIR)
        self.assertEqual(target, installed + "\\hellobutton.exe", "the shortcut's target")
        self.assertEqual(workdir.rstrip("\\"), installed, "the shortcut's working folder")
        self.assertFalse(arguments, "the shortcut passes arguments")
        self.assertEqual(index, 0, "the shortcut's icon index")
        self.assertIsNotNone(icon, "the shortcut names no icon")
        self.assertEqual(unix_path(icon).read_bytes(), Path(setting("HB_MAINICON")).read_bytes(),
                         f"the shortcut's icon {icon} is not the program's")
        return unix_path(target)

    def check_entry(self, hklm, version):
        """The one Add/Remove Programs entry, per machine and in the 64-bit view, for `version`."""
        code = product_code(version)
        key = f"{UNINSTALL_KEY}\\{code}"
        entries = self.entries_named(hklm)
        self.assertEqual(list(entries), [key], "the Add/Remove Programs entries of the program")
        values = entries[key]
        expected = {"DisplayName": PRODUCT_NAME, "DisplayVersion": version, "Publisher": PUBLISHER,
                    "NoModify": 1, "NoRepair": 1, "WindowsInstaller": 1, "UninstallString": f"MsiExec.exe /X{code}"}
        self.assertEqual({name: values.get(name) for name in expected}, expected, f"the values of {key}")
        # Add/Remove Programs shows an installed package's icon from its registration.
        registration = hklm.values(f"Software\\Classes\\Installer\\Products\\{packed(code)}")
        self.assertIsNotNone(registration, f"the product {code} is not registered")
        self.assertEqual(unix_path(registration["ProductIcon"]).read_bytes(),
                         Path(setting("HB_MAINICON")).read_bytes(), "the icon of the entry is not the program's")
        # Installed for the machine (the local system's account, S-1-5-18), not for one user.
        machine = "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products"
        self.assertIsNotNone(hklm.values(f"{machine}\\{packed(code)}\\InstallProperties"),
                             "the product is not installed per machine")
        # The upgrade code leads to this product alone.
        related = hklm.values(f"Software\\Classes\\Installer\\UpgradeCodes\\{packed(str(UPGRADE_CODE))}")
        self.assertEqual(sorted(related or {}), [packed(code)], "the products of the upgrade code")
        return values

    def check_installed(self, version):
        self.check_files()
        target = self.check_shortcut()
        values = self.check_entry(self.registry().hive("HKLM"), version)
        self.assertEqual(self.program_paths(), self.expected_program_paths(version),
                         "everything in the prefix named after the program")
        return target, values

    def run_from_shortcut(self, target):
        """The installed program, started as the shortcut starts it: its window, its message,
        and exit code 0 after the close box."""
        app = self.launch(target)
        self.s.screenshot("installed-window.png", app.main_window()["rect"])
        msg = self.open_message(app, "click")
        self.check_message(app, msg, e2ecase.title_for(target))
        self.s.screenshot("installed-message.png", msg["rect"])
        self.dismiss_message(app, msg, "ok-click")
        self.s.click(*self.s.closebox(app.main))
        self.assertEqual(app.exit_code(), 0, "exit code of the installed program after the close box")

    def snapshot(self):
        with self.s.wine_stopped():
            return wine_registry.Registry(PREFIX).entries(), file_tree(PREFIX)

    # -- the whole life
    def test_install_run_upgrade_refuse_downgrade_uninstall(self):
        earlier, newer = VERSION, later(VERSION)
        self.step(f"packaging {earlier} (the build's cpack) and a later version, {newer}")
        first = make_package(BUILD, earlier)
        second = make_package(BUILD, newer, WORK / "later")

        self.step("snapshot of the fresh prefix")
        registry_before, files_before = self.snapshot()

        self.step(f"msiexec /i {first.name} /qn")
        self.msiexec("msiexec", "/i", windows_path(first), log="install")
        target, _ = self.check_installed(earlier)

        self.step("the installed program, started from the shortcut's target")
        self.run_from_shortcut(target)

        self.step(f"msiexec /i {second.name} /qn over {earlier}")
        self.msiexec("msiexec", "/i", windows_path(second), log="upgrade")
        _, values = self.check_installed(newer)

        self.step(f"msiexec /i {first.name} over {newer}, as a double-click starts it")
        self.refused_downgrade(first)
        self.check_installed(newer)

        self.step("msiexec /x /qn, as the entry's UninstallString says")
        self.msiexec(*values["UninstallString"].split(), log="uninstall")
        registry_after, files_after = self.snapshot()

        self.step("what the uninstall left")
        self.assertEqual(self.program_paths(), [], "files and folders of the program left in the prefix")
        # What is new: keys, and values by key and name. A value that was there before and
        # changed is Wine's own (the display driver stamps its date at every start), and
        # is judged by the search for the program's names below.
        before = {entry[:4] for entry in registry_before}
        left = {entry for entry in registry_after if entry[:4] not in before
                and not (entry[1] == "key" and (entry[0], entry[2]) in INSTALLER_CONTAINERS)}
        self.assertEqual(sorted(left), [], "keys and values the uninstall left in the registry")
        self.assertEqual(sorted(e for e in registry_after if mentions_program(repr(e))), [],
                         "the registry still names the program")
        files_left = {p for p in files_after - files_before if p != INSTALLER_FOLDER}
        self.assertEqual(sorted(files_left), [], "files and folders the uninstall left in the prefix")
        installer = PREFIX / INSTALLER_FOLDER
        self.assertEqual(sorted(installer.iterdir()) if installer.is_dir() else [], [],
                         "Windows Installer's folder still holds something")
        self.step(None)


def read_log(path):
    """Windows Installer's log, which Wine writes as 8-bit text; Windows as UTF-16."""
    if not path.is_file():
        return ""
    data = path.read_bytes()
    return data.decode("utf-16") if data.startswith(b"\xff\xfe") else data.decode("utf-8", errors="replace")


if __name__ == "__main__":
    unittest.main()
