"""Drives a Windows GUI program under Wine on the private test desktop as a person would.

A Session is the test desktop (tests/e2e/desktop.py: a private Xvfb unless told to use an
existing display; no window manager, since Wine places and focuses its windows itself
here) with one Wine prefix (HB_WINEPREFIX), its wineserver, and one e2eprobe process
(tests/e2e/probe) that answers questions about windows in JSON. It starts programs with
the Wine loader as a subprocess, so their real exit codes are seen; input and screenshots
are the desktop's.

Everything waits by polling with a deadline; a wait that runs out raises
HarnessError naming what it awaited and the last state it saw. A Session
always cleans up: programs it started are killed, the probe and wineserver
stopped and the desktop closed, also when a test fails or the run is interrupted.

Command line (used by CTest and run.sh):
    harness.py prepare [--fresh]   create (or refresh) the Wine prefix
    harness.py shutdown            stop the prefix's wineserver
    harness.py show EXE [--screenshots DIR] [--ppi N]
                                   start EXE, screenshot the window and its
                                   message, dismiss it, close EXE, print the
                                   exit code (on $DISPLAY, or a private Xvfb)
    harness.py picture EXE PNG [--ppi N]
                                   the window of EXE as a person first sees it,
                                   with its frame, at N (120) pixels per inch,
                                   on a private Xvfb (scripts/docs_pictures.sh)
Run with Debian's /usr/bin/python3, which sees python3-xlib and python3-pil.
"""

import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import desktop
from waiting import HarnessError, holds_for, log, print_shown, short, wait_for  # noqa: F401

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
WINE_FONTS = Path("/usr/share/wine/fonts")
REPO = Path(__file__).resolve().parents[2]
DEFAULT_BUILD = REPO / "build" / "windows"

# Bump when the prefix settings below change, so an old prefix is rebuilt.
PREFIX_SETTINGS_VERSION = "1"
PREFIX_STAMP = ".hb-e2e-prefix"

WINDOW_TITLE = "Form1"
MESSAGE_CLASS = "#32770"


# ---------------------------------------------------------------- Wine prefix
# The folders of a prefix that hold Wine's own DLLs and executables, some 670 MB that no
# program under test writes: a prefix copied from a template shares their files with it.
SHARED_FOLDERS = ("drive_c/windows/system32", "drive_c/windows/winsxs")
# The prefix's settings beside LogPixels, as regedit and Wine's registry files write them.
MANAGED = '"Managed"="N"'
DPI_SCALING = '"DpiScalingVer"=dword:00001018'


class Prefix:
    """One throwaway Wine prefix for a test run, reused by every start. With a template
    (HB_WINEPREFIX_TEMPLATE, a prefix `harness.py prepare` made), a session makes its
    prefix afresh as a copy of it: modules that run side by side each have a prefix, and
    so a wineserver, of their own."""

    def __init__(self, path=None, template=None):
        self.path = Path(path or os.environ.get("HB_WINEPREFIX") or DEFAULT_BUILD / "e2e" / "wineprefix")
        template = template or os.environ.get("HB_WINEPREFIX_TEMPLATE")
        self.template = Path(template) if template else None
        self.desktop = None  # the desktop its programs show on

    def env(self):
        env = self.desktop.program_env() if self.desktop else dict(os.environ)
        env.update({
            "WINEPREFIX": str(self.path),
            "WINEDEBUG": "-all",
            # No Mono/Gecko prompts; a crash must not open the debugger's dialog
            # and hang until a timeout.
            "WINEDLLOVERRIDES": "winedbg.exe=d;mscoree=;mshtml=;winemenubuilder.exe=",
            "WINESERVER": WINESERVER,
        })
        return env

    def _run(self, args, what, timeout=120):
        # Output goes to a file, not a pipe: a wineserver started on the way
        # inherits it and would hold a pipe open long after the command ends.
        with tempfile.TemporaryFile() as out:
            try:
                r = subprocess.run(args, env=self.env(), stdout=out, stderr=subprocess.STDOUT,
                                   timeout=timeout, stdin=subprocess.DEVNULL)
            except subprocess.TimeoutExpired as e:
                raise HarnessError(f"timed out after {timeout}s: {what}") from e
            out.seek(0)
            text = out.read().decode(errors="replace")
        if r.returncode != 0:
            raise HarnessError(f"{what} failed with exit code {r.returncode}: {text[-2000:]}")
        return text

    def ready(self):
        stamp = self.path / PREFIX_STAMP
        return stamp.is_file() and stamp.read_text().strip() == PREFIX_SETTINGS_VERSION

    def prepare(self, fresh=False):
        """Creates the prefix if it is missing, stale or `fresh` is asked for;
        otherwise only puts the settings back (LogPixels 96 and the rest)."""
        for tool in (WINE, WINESERVER):
            if not os.access(tool, os.X_OK):
                raise HarnessError(f"{tool} is missing: install the wine64 package")
        if fresh or not self.ready():
            self.kill_server()
            if self.path.exists():
                shutil.rmtree(self.path)
            self.path.parent.mkdir(parents=True, exist_ok=True)
            log(f"creating Wine prefix {self.path}")
            self._run([WINE, "wineboot", "--init"], "wineboot --init", timeout=300)
            self._run([WINESERVER, "-w"], "waiting for wineboot to finish", timeout=300)
        fonts = self.path / "drive_c" / "windows" / "Fonts"
        fonts.mkdir(parents=True, exist_ok=True)
        if WINE_FONTS.is_dir():
            for font in WINE_FONTS.iterdir():
                if font.is_file():
                    shutil.copy2(font, fonts / font.name)
        else:
            log(f"{WINE_FONTS} is missing (package fonts-wine): dialogs fall back to DejaVu")
        self.write_settings(ppi=96)
        (self.path / PREFIX_STAMP).write_text(PREFIX_SETTINGS_VERSION + "\n")

    def copy_template(self):
        """Makes the prefix afresh from the template: Wine's DLLs as hard links to the
        template's files (SHARED_FOLDERS), the rest (registry, the user's folders, fonts)
        copied. A second or so, where making a prefix takes ten."""
        template = Prefix(self.template)
        if not template.ready():
            raise HarnessError(f"the template Wine prefix {self.template} is missing or stale: make it with "
                               f"`harness.py prepare` (CTest's e2e_prepare_prefix does)")
        if self.path.resolve() == self.template.resolve():
            raise HarnessError(f"the Wine prefix {self.path} is its own template")
        self.kill_server()
        if self.path.exists():
            shutil.rmtree(self.path)
        self.path.parent.mkdir(parents=True, exist_ok=True)
        shared = tuple(str(self.template / folder) + os.sep for folder in SHARED_FOLDERS)

        def link_or_copy(source, target):
            if source.startswith(shared):
                os.link(source, target)
            else:
                shutil.copy2(source, target)
        shutil.copytree(self.template, self.path, symlinks=True, copy_function=link_or_copy)

    def write_settings(self, ppi):
        """Writes the prefix's settings with LogPixels `ppi`, and leaves its server stopped."""
        # The server keeps the registry in memory and writes it to the prefix's files when it
        # stops: the files are only up to date, and only edited, with the server stopped.
        self.kill_server()
        if self._set_log_pixels(ppi):
            return
        # Managed=N: Wine places and focuses its windows itself instead of
        # waiting for a window manager that is not there, so focus follows,
        # keys reach the active window and closing takes milliseconds.
        # DpiScalingVer makes Wine honour a program's DPI-awareness manifest.
        reg = ("REGEDIT4\n\n"
               "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
               f"{MANAGED}\n\n"
               "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
               f"{DPI_SCALING}\n"
               f"\"LogPixels\"=dword:{ppi:08x}\n\n")
        with tempfile.NamedTemporaryFile("w", suffix=".reg", dir=self.path, delete=False) as f:
            f.write(reg)
            name = f.name
        try:
            # Seldom, right after a server of the same prefix went down, Wine
            # fails to start regedit ("ShellExecuteEx failed"): try again on a
            # fresh server before giving up.
            for attempt in range(3):
                try:
                    self._run([WINE, "C:\\windows\\regedit.exe", "/S", "Z:" + name.replace("/", "\\")],
                              "importing the prefix settings")
                    break
                except HarnessError as e:
                    if attempt == 2:
                        raise
                    log(f"{e}; trying again")
                    self.kill_server()
            # The server keeps the registry in memory: stopping it writes it
            # out, and the next process (with a new server) reads it.
            self.kill_server()
        finally:
            os.unlink(name)

    def _set_log_pixels(self, ppi):
        """In a prefix that holds MANAGED and DPI_SCALING already (a template's copy, or one
        a PPI was set in before), changes LogPixels in the user's registry file itself: what
        regedit would write, without starting Wine and its services for it. False when the
        file does not hold them all."""
        path = self.path / "user.reg"
        try:
            text = path.read_text(encoding="utf-8", errors="surrogateescape")
        except OSError:
            return False
        sections = {}
        for section in re.split(r"\n(?=\[)", text):
            sections.setdefault(section.split("]", 1)[0] + "]", section)
        desktop = sections.get("[Control Panel\\\\Desktop]", "")
        driver = sections.get("[Software\\\\Wine\\\\X11 Driver]", "")
        pixels = re.compile(r'^"LogPixels"=dword:[0-9a-f]{8}$', re.M)
        if MANAGED not in driver.splitlines() or DPI_SCALING not in desktop.splitlines() or len(
                pixels.findall(desktop)) != 1:
            return False
        changed = desktop.replace(pixels.search(desktop).group(0), f'"LogPixels"=dword:{ppi:08x}')
        path.write_text(text.replace(desktop, changed, 1), encoding="utf-8", errors="surrogateescape")
        return True

    def start_server(self):
        # Persistent: a start then costs tens of milliseconds, not half a second.
        # The server goes to the background and keeps its inherited output
        # open, so it gets none to hold.
        try:
            r = subprocess.run([WINESERVER, "-p", "600"], env=self.env(), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        except subprocess.TimeoutExpired as e:
            raise HarnessError("timed out after 60s starting wineserver") from e
        if r.returncode != 0:
            raise HarnessError(f"starting wineserver failed with exit code {r.returncode}")

    def kill_server(self):
        if not self.path.exists():
            return
        subprocess.run([WINESERVER, "-k"], env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=30)
        subprocess.run([WINESERVER, "-w"], env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=30)


# ---------------------------------------------------------------------- probe
class Probe:
    """A long-running `e2eprobe serve`: one Windows process answering many
    questions, so polling costs milliseconds instead of a process start."""

    def __init__(self, exe, env):
        self.exe = str(exe)
        self.env = env
        self.proc = None

    def start(self):
        if not Path(self.exe).is_file():
            raise HarnessError(f"probe not found: {self.exe} (build target e2eprobe, or set HB_PROBE_EXE)")
        # Seldom, as the first process of a server just started (a change of resolution
        # restarts it), the probe ends before it answers, as regedit fails there at times
        # (Prefix.write_settings): a new probe is started before giving up.
        for attempt in range(3):
            self.proc = subprocess.Popen([WINE, self.exe, "serve"], env=self.env, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            try:
                pong = self.ask("ping", timeout=30, restart=False)
                break
            except HarnessError as e:
                if attempt == 2 or "probe ended" not in str(e):
                    raise
                log(f"{e}; starting it again")
                self.stop()
        if not pong.get("pong"):
            raise HarnessError(f"probe answered ping with {pong}")

    def ask(self, command, timeout=15.0, restart=True):
        if not self.proc or self.proc.poll() is not None:
            raise HarnessError(f"probe is not running (asked: {command})")
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()
        line = self._readline(timeout, command, restart)
        try:
            answer = json.loads(line)
        except ValueError as e:
            raise HarnessError(f"probe answered '{command}' with something that is not JSON: {line!r}") from e
        if isinstance(answer, dict) and "error" in answer:
            raise HarnessError(f"probe: {answer['error']}")
        return answer

    def _readline(self, timeout, command, restart):
        import selectors
        sel = selectors.DefaultSelector()
        sel.register(self.proc.stdout, selectors.EVENT_READ)
        try:
            if not sel.select(timeout):
                # Its answer may still come, and would be read as the answer to the next
                # question: a new probe answers the questions after this one.
                self.stop()
                if restart:
                    self.start()
                raise HarnessError(f"probe did not answer '{command}' within {timeout}s")
        finally:
            sel.close()
        line = self.proc.stdout.readline()
        if not line:
            code = self.proc.poll()
            # The questions after this one get a new probe, as after a timeout.
            self.stop()
            if restart:
                self.start()
            raise HarnessError(f"probe ended while answering '{command}' (exit code {code})")
        return line.decode("utf-8", errors="replace")

    def stop(self):
        if not self.proc:
            return
        try:
            if self.proc.poll() is None:
                self.proc.stdin.write(b"quit\n")
                self.proc.stdin.flush()
                self.proc.wait(5)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait(5)
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except OSError:
                pass
        self.proc = None


# ------------------------------------------------------------------ programs
class App:
    """A program started under Wine. The Wine loader process is the Windows
    process, so its exit status is the program's exit code."""

    def __init__(self, session, exe, proc):
        self.session = session
        self.exe = Path(exe)
        self.proc = proc
        self.pid = None          # Windows process id, known once a window shows
        self.main = None         # hwnd of the first window awaited

    def windows(self, fonts=False):
        """Visible top-level windows of this program, topmost first."""
        return self.session.windows(self.pid, fonts=fonts)

    def window(self, hwnd, fonts=False):
        for w in self.windows(fonts=fonts):
            if w["hwnd"] == hwnd:
                return w
        return None

    def main_window(self, fonts=False):
        w = self.window(self.main, fonts=fonts)
        if w is None:
            raise HarnessError(f"the main window {self.main} of {self.exe.name} is not shown")
        return w

    def messages(self):
        """Visible message/dialog boxes (#32770) of this program."""
        return [w for w in self.windows() if w["class"] == MESSAGE_CLASS]

    def wait_message(self, what="the message box", timeout=10.0):
        return wait_for(what, lambda: self._running() and self.messages(), timeout)[0]

    def wait_no_message(self, timeout=10.0):
        wait_for("the message box to close", lambda: self._running() and not self.messages(), timeout)

    def _running(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"{self.exe.name} ended unexpectedly with exit code {self.proc.returncode}")
        return True

    def exit_code(self, timeout=10.0):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"timed out after {timeout}s waiting for {self.exe.name} to end; "
                               f"windows still shown: {short(self.windows_safe())}") from None

    def windows_safe(self):
        try:
            return [(w["class"], w["title"]) for w in self.windows()]
        except HarnessError as e:
            return str(e)

    def sync(self):
        """Returns once the program's UI thread has caught up with what was sent."""
        self.session.probe.ask(f"sync {self.main}")

    def mem(self):
        return self.session.probe.ask(f"mem {self.pid}")

    def count(self):
        return self.session.probe.ask(f"count {self.pid}")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass


# -------------------------------------------------------------------- session
class Session(desktop.Desktop):
    """The test desktop with a Wine prefix, its wineserver and the probe.

    Use as a context manager; everything is torn down on exit."""

    def __init__(self, probe_exe=None, prefix=None, display=None, screenshots=None):
        super().__init__(display=display, screenshots=screenshots or os.environ.get("HB_SCREENSHOTS")
                         or DEFAULT_BUILD / "screenshots" / "e2e")
        self.probe_exe = Path(probe_exe or os.environ.get("HB_PROBE_EXE")
                              or DEFAULT_BUILD / "tests" / "e2e" / "e2eprobe.exe")
        self.prefix = Prefix(prefix)
        self.probe = None
        self.apps = []
        self.fresh_server = False  # no program started since the server (re)started

    def start(self):
        super().start()
        try:
            self.prefix.desktop = self
            if self.prefix.template:
                self.prefix.copy_template()
            elif not self.prefix.ready():
                self.prefix.prepare()
            self.set_ppi(int(os.environ.get("HB_PPI", "96")))
        except BaseException:
            self.close()
            raise

    def close(self):
        if self._closed:
            return
        for app in self.apps:
            app.kill()
        if self.probe:
            self.probe.stop()
        try:
            self.prefix.kill_server()
        except (OSError, subprocess.SubprocessError) as e:
            log(f"stopping wineserver failed: {e}")
        super().close()

    def restart_server(self):
        """Ends every program and the prefix's server, and starts a new server and probe at
        the same resolution."""
        ppi, self.ppi = self.ppi, None
        self.set_ppi(ppi)

    def set_ppi(self, ppi):
        """Makes programs started from now on read `ppi` from LOGPIXELSX. Wine takes the
        resolution from its registry, not from XSETTINGS, and reads LogPixels when its
        server starts, so the server restarts."""
        if ppi == self.ppi:
            return
        self.kill_all()
        if self.probe:
            self.probe.stop()
        self.prefix.write_settings(ppi)  # also stops the server
        self.prefix.start_server()
        self.fresh_server = True
        self.probe = Probe(self.probe_exe, self.prefix.env())
        self.probe.start()
        seen = self.probe.ask("dpi")["ppi"]
        if seen != ppi:
            raise HarnessError(f"asked Wine for {ppi} PPI but a new process reads {seen}")
        self.ppi = ppi

    @contextlib.contextmanager
    def wine_stopped(self):
        """Stops the probe and the prefix's wineserver for the block, and starts both again
        after it. The server keeps the registry in memory and writes it to the prefix's
        files (system.reg, user.reg) only when it stops: inside the block they are up to
        date, and nothing of Wine runs in the prefix."""
        self.kill_all()
        if self.probe:
            self.probe.stop()
        self.prefix.kill_server()
        try:
            yield self.prefix.path
        finally:
            self.prefix.start_server()
            self.probe = Probe(self.probe_exe, self.prefix.env())
            self.probe.start()

    def kill_all(self):
        """Kills every program this session started and waits for their windows to go."""
        pids = {app.pid for app in self.apps if app.pid and app.proc.poll() is None}
        for app in self.apps:
            app.kill()
        self.apps = []
        if pids and self.probe:
            wait_for("the windows of killed programs to disappear",
                     lambda: not [w for w in self.windows() if w["pid"] in pids])

    # -- programs
    def launch(self, exe, args=(), expect=lambda w: w["title"] == WINDOW_TITLE, what=None, timeout=20.0,
               env=None, stderr=None):
        """Starts exe with `args` and waits until a new visible top-level window for which
        expect(window) holds is shown and the program is input-idle. `env` adds to the
        prefix's environment (WINEDEBUG, say); `stderr` names a file for Wine's and the
        program's standard error, which is otherwise dropped."""
        exe = Path(exe).resolve()  # the program starts in its own folder
        if not exe.is_file():
            raise HarnessError(f"program not found: {exe}")
        before = {w["pid"] for w in self.windows()}
        if before:
            raise HarnessError(f"windows of another program are still shown: {short(self.windows())}")
        what = what or f"the window of {exe.name}"
        # Seldom, the first program started after the server restarted (a change of
        # resolution restarts it) ends at once with the toolkit's start-up error, 217, as
        # regedit and the probe fail there at times: it is started once more before giving
        # up. A program that fails at every start still fails here.
        fresh, self.fresh_server = self.fresh_server, False
        for attempt in range(2):
            with open(stderr, "wb") if stderr else contextlib.nullcontext(subprocess.DEVNULL) as err:
                proc = subprocess.Popen([WINE, str(exe), *args], env={**self.prefix.env(), **(env or {})},
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                        cwd=str(exe.parent))
            app = App(self, exe, proc)
            self.apps.append(app)

            def shown():
                app._running()
                for w in self.windows():
                    if w["pid"] not in before and expect(w):
                        return w
                return None

            try:
                w = wait_for(what, shown, timeout)
                break
            except HarnessError as e:
                if attempt == 1 or not fresh or proc.poll() != 217:
                    raise
                log(f"{e}, the first program after the server restarted; starting it again")
                self.apps.remove(app)
        app.pid, app.main = w["pid"], w["hwnd"]
        if not self.probe.ask(f"idle {app.pid} {int(timeout * 1000)}")["idle"]:
            raise HarnessError(f"{exe.name} did not become input-idle within {timeout}s")
        return app

    def windows(self, pid=None, fonts=False):
        cmd = "windows" + (f" {pid}" if pid else "") + (" fonts" if fonts else "")
        return self.probe.ask(cmd)

    # -- input and the screen, in Windows' terms
    def click_center(self, rect):
        l, t, r, b = rect
        self.click((l + r) // 2, (t + b) // 2)

    def closebox(self, hwnd):
        """Screen point of a window's close box."""
        a = self.probe.ask(f"closebox {hwnd}")
        return a["x"], a["y"]

    def screenshot(self, name, rect=None):
        """Saves the screen, or the part inside the Windows rectangle (left, top, right,
        bottom), as PNG."""
        return super().screenshot(name, x_rect(rect))

    def pixels(self, rect=None):
        """The screen's pixels inside the Windows rectangle (left, top, right, bottom), as an
        RGB image (PIL)."""
        return super().pixels(x_rect(rect))


def x_rect(rect):
    """A Windows rectangle (left, top, right, bottom) as X gives one: (x, y, width, height)."""
    if rect is None:
        return None
    l, t, r, b = rect
    return l, t, r - l, b - t


# ------------------------------------------------------------- command line
def _show(exe, shots, ppi, display):
    """Starts exe, screenshots the window and its message, dismisses the
    message and closes the program; returns (paths, exit code)."""
    with Session(display=display, screenshots=shots) as s:
        s.set_ppi(ppi)
        app = s.launch(exe)
        main = app.main_window()
        paths = [s.screenshot("window.png", main["rect"])]
        button = next((c for c in main["children"] if c["class"].lower() == "button"), None)
        if button is None:
            raise HarnessError(f"the window of {Path(exe).name} has no button")
        s.click_center(button["rect"])
        msg = app.wait_message()
        s.move_away()
        app.sync()
        paths.append(s.screenshot("message.png", msg["rect"]))
        s.key("Return")
        app.wait_no_message()
        s.click(*s.closebox(app.main))
        return paths, app.exit_code()


def _picture(exe, path, ppi):
    """The window of exe at `ppi` as a person first sees it, with its frame: title bar
    active, the focus on the button, the pointer elsewhere; saved losslessly to `path`."""
    with Session() as s:
        s.set_ppi(ppi)
        app = s.launch(exe)
        s.move_away()
        app.sync()
        desktop.save_picture(s.pixels(app.main_window()["rect"]), path)
        s.probe.ask(f"close {app.main}")
        code = app.exit_code()
        if code != 0:
            raise HarnessError(f"{Path(exe).name} ended with exit code {code}")
    return path


def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("prepare", help="create or refresh the Wine prefix")
    p.add_argument("--fresh", action="store_true", help="delete and recreate it")
    sub.add_parser("shutdown", help="stop the prefix's wineserver")
    p = sub.add_parser("show", help="start a program, screenshot it and its message, close it")
    p.add_argument("exe")
    p.add_argument("--screenshots", default=str(DEFAULT_BUILD.parent / "screenshots"))
    p.add_argument("--ppi", type=int, default=96)
    p = sub.add_parser("picture", help="save a picture of a program's window as a person first sees it")
    p.add_argument("exe")
    p.add_argument("png")
    p.add_argument("--ppi", type=int, default=120)
    args = ap.parse_args(argv)
    try:
        if args.cmd == "picture":
            print(f"picture: {_picture(args.exe, args.png, args.ppi)}")
        elif args.cmd == "prepare":
            Prefix().prepare(fresh=args.fresh)
        elif args.cmd == "shutdown":
            Prefix().kill_server()
        elif args.cmd == "show":
            paths, code = _show(args.exe, args.screenshots, args.ppi, os.environ.get("DISPLAY") or None)
            print_shown(paths, code)
    except HarnessError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
