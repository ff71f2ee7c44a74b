"""Drives the Linux program on GTK 3 as a person meets it, on the private test desktop.

The desktop (tests/e2e/desktop.py) is Xvfb with openbox as window manager, xsettingsd
telling GTK the screen's resolution, and a private D-Bus session with the accessibility
bus. Programs started on it are seen two ways: through X itself (the window manager's
list of managed windows, their titles, types, frames, geometry and icons) and through the
accessibility tree (AT-SPI, read with python3-pyatspi), which shows roles, names, states
such as FOCUSED and MODAL, and widget rectangles. Input is real X key and button events.

Every wait polls until a deadline; one that runs out raises HarnessError naming what it
waited for and the last state it saw. The programs a desktop started are killed when it
closes, also when a test fails or CTest ends the run.

Command line (used by run.sh):
    harness.py show EXE [--screenshots DIR] [--ppi N]
        in a Wayland session ($WAYLAND_DISPLAY) or on an X display ($DISPLAY): start EXE
        there for a person to use and print its exit code; outside any session: start it on
        a private desktop, screenshot the window and the open message, dismiss the message,
        close the window, print the paths and the exit code.
    harness.py picture EXE PNG [--ppi N]
        the window of EXE as a person first sees it, with the frame openbox draws, at N
        (120) pixels per inch, on a private desktop (scripts/docs_pictures.sh)

Run with Debian's /usr/bin/python3, which sees python3-pyatspi, python3-xlib and python3-pil.
"""

import os
import re
import subprocess
import sys
import time
import warnings
from pathlib import Path

sys.path.append(str(Path(__file__).resolve().parents[1]))  # tests/e2e: the desktop and what both suites share
import desktop  # noqa: E402
from waiting import HarnessError, holds_for, log, print_shown, short, wait_for  # noqa: E402,F401

REPO = Path(__file__).resolve().parents[3]
DEFAULT_BUILD = REPO / "build" / "linux"

WINDOW_TITLE = "Form1"


# -------------------------------------------------------------- accessibility
_atspi = None
# The accessibility library finds the bus of the desktop it is first used on and keeps it
# for the life of the process: a second desktop's programs never show in its tree.
ONE_DESKTOP_A_PROCESS = (
    "this Python process has read the accessibility tree of another desktop already, and the accessibility "
    "library stays bound to the bus it met first, so the programs of a second desktop would never show in it: "
    "run one test module per process (python3 -m unittest -v test_close, then python3 -m unittest -v "
    "test_window), as CTest does")


def atspi():
    """pyatspi, imported once the private session's bus is in the environment: it
    finds the accessibility bus when it is first used."""
    global _atspi
    if _atspi is None:
        # pyatspi calls parts of the library that it deprecated itself; that is its
        # business, not the tests'.
        warnings.filterwarnings("ignore", category=DeprecationWarning, module=r"pyatspi\.")
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", ImportWarning)
                import pyatspi  # Debian's python3-pyatspi
        except ImportError as e:
            raise HarnessError(f"cannot import pyatspi ({e}): run with Debian's /usr/bin/python3") from e
        from gi.repository import GLib
        # The accessibility library opens a private connection to each program when an
        # answer to an earlier question comes in; for a program that has ended since, it
        # warns that the program's socket is gone and goes on over the bus. Only that
        # warning, in this process, is dropped: anything else it says is still printed.
        def quiet(domain, level, message, *_):
            if "Unable to open bus connection" not in message:
                GLib.log_default_handler(domain, level, message, None)
        GLib.log_set_handler("dbind", GLib.LogLevelFlags.LEVEL_WARNING, quiet)
        _atspi = pyatspi
    return _atspi


def snapshot(acc):
    """An accessible object and everything under it as plain data, read in one walk
    from a live object, so that nothing is asked of an object later: asking a dialog's
    accessible object about itself after the dialog has gone makes the program print
    Atk-CRITICAL warnings."""
    pyatspi = atspi()
    node = {
        "role": acc.getRoleName(),
        "name": acc.name,
        "states": {pyatspi.stateToString(s) for s in acc.getState().getStates()},
        "window": None,
        "screen": None,
        "children": [],
    }
    try:
        comp = acc.queryComponent()
    except NotImplementedError:
        comp = None
    if comp is not None:
        node["window"] = tuple(comp.getExtents(pyatspi.WINDOW_COORDS))
        node["screen"] = tuple(comp.getExtents(pyatspi.DESKTOP_COORDS))
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            node["children"].append(snapshot(child))
    return node


def find_all(node, role=None, name=None, showing=False):
    """Every node under `node` (itself included) of the role and name asked for."""
    found = []
    if ((role is None or node["role"] == role) and (name is None or node["name"] == name)
            and (not showing or "showing" in node["states"])):
        found.append(node)
    for child in node["children"]:
        found.extend(find_all(child, role, name, showing))
    return found


# ------------------------------------------------------------------ programs
# Warnings GTK, GLib and the libraries under them print to standard error: a line
# such as "(hellobutton:1234): Gtk-CRITICAL **: 10:00:00.000: gtk_widget_...".
WARNING_LINE = re.compile(r"\b([A-Za-z][\w-]*)-(CRITICAL|WARNING|ERROR)\b")


class App:
    """A program started on the desktop. Its standard error and its diagnostic log
    (--debug-log) go to files in the desktop's scratch folder."""

    def __init__(self, desktop, exe, proc, stderr_path, log_path, scale):
        self.desktop = desktop
        self.exe = Path(exe)
        self.proc = proc
        self.pid = proc.pid
        self.stderr_path = stderr_path
        self.log_path = log_path
        self.scale = scale
        self.main = None  # X id of the first window awaited

    # -- life
    def running(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"{self.exe.name} ended unexpectedly with exit code {self.proc.returncode}; "
                               f"its standard error: {self.stderr()[-2000:]!r}")
        return True

    def exit_code(self, timeout=10.0):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"timed out after {timeout}s waiting for {self.exe.name} to end; "
                               f"its windows: {short(self.windows_safe())}") from None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass

    def stderr(self):
        try:
            return self.stderr_path.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def warnings(self):
        """Lines of GTK's, GLib's or any other library's warnings on standard error."""
        return [line for line in self.stderr().splitlines() if WARNING_LINE.search(line)]

    def debug_log(self):
        try:
            return self.log_path.read_text(errors="replace").splitlines()
        except FileNotFoundError:
            return []

    def rss_kib(self):
        """Resident memory, from /proc/PID/status."""
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise HarnessError(f"no VmRSS in /proc/{self.pid}/status")

    def x_resources(self):
        return self.desktop.x.client_resources(self.main)

    # -- through X
    def windows(self):
        """This program's windows that the window manager manages, oldest first."""
        found = []
        for wid in self.desktop.x.managed():
            w = self.desktop.x.describe(wid)
            if w is not None and w["pid"] == self.pid:
                found.append(w)
        return found

    def windows_safe(self):
        try:
            return [(hex(w["id"]), w["title"], w["types"]) for w in self.windows()]
        except Exception as e:  # only for error messages
            return str(e)

    def main_window(self):
        w = self.desktop.x.describe(self.main)
        if w is None or not w["mapped"]:
            raise HarnessError(f"the main window {self.main:#x} of {self.exe.name} is not shown")
        return w

    def dialogs(self):
        """This program's shown windows other than the main one (its messages)."""
        return [w for w in self.windows() if w["id"] != self.main and w["mapped"]]

    def wait_dialog(self, what="the message", timeout=10.0):
        return wait_for(what, lambda: self.running() and self.dialogs(), timeout)[0]

    def wait_no_dialog(self, what="the message to close", timeout=10.0):
        wait_for(what, lambda: self.running() and not self.dialogs(), timeout)

    # -- through the accessibility tree
    def accessible(self):
        """The program's accessible application object, or None before it has one."""
        desktop = atspi().Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            try:
                if a is not None and a.get_process_id() == self.pid:
                    return a
            except Exception:  # an application that has just gone
                continue
        return None

    def tree(self, timeout=10.0):
        """A snapshot of the program's whole accessibility tree. A program in the tree may
        miss one listing of it (a busy program answers the registry late): it has until
        the deadline to be in it."""
        a = wait_for(f"{self.exe.name} in the accessibility tree", lambda: self.running() and self.accessible(),
                     timeout)
        return snapshot(a)

    def wait_tree(self, what, check, timeout=10.0):
        """Waits until check(tree) is truthy and returns (tree, that value)."""
        box = {}

        def poll():
            self.running()
            a = self.accessible()
            if a is None:
                return None
            box["tree"] = snapshot(a)
            return check(box["tree"])
        value = wait_for(what, poll, timeout)
        return box["tree"], value

    def do_action(self, role, name, action="click"):
        """Does an action of the program's shown accessible object of this role and name,
        as a screen reader does. Only for actions that return at once: one that opens a
        modal dialog does not return until the dialog closes."""
        pyatspi = atspi()

        def walk(acc):
            if acc is None:
                return None
            if acc.getRoleName() == role and acc.name == name and acc.getState().contains(pyatspi.STATE_SHOWING):
                return acc
            for i in range(acc.childCount):
                found = walk(acc.getChildAtIndex(i))
                if found is not None:
                    return found
            return None
        target = walk(self.accessible())
        if target is None:
            raise HarnessError(f"{self.exe.name} shows no {role} {name!r} in the accessibility tree")
        actions = target.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if action not in names:
            raise HarnessError(f"{role} {name!r} has no action {action!r}, only {names}")
        actions.doAction(names.index(action))

    # -- positions
    def to_screen(self, window, rect):
        """Screen point at the centre of `rect`, given in the logical pixels of the X
        window `window` (the accessibility tree's window coordinates)."""
        x, y, _, _ = window["client"]
        rx, ry, rw, rh = rect
        return x + (rx * 2 + rw) * self.scale // 2, y + (ry * 2 + rh) * self.scale // 2


# -------------------------------------------------------------------- desktop
class Desktop(desktop.Desktop):
    """The test desktop with its window manager and accessibility bus, starting programs
    one at a time."""

    def __init__(self, screenshots=None, **services):
        super().__init__(**{"window_manager": True, "accessibility": True, **services},
                         screenshots=screenshots or os.environ.get("HB_SCREENSHOTS") or DEFAULT_BUILD / "screenshots" / "e2e")
        self.apps = []
        self._launches = 0

    def start(self, ppi=96):
        if _atspi is not None and self.accessibility and not self.shared:
            raise HarnessError(ONE_DESKTOP_A_PROCESS)
        super().start()
        try:
            self.set_ppi(ppi)
        except BaseException:
            self.close()
            raise

    def close(self):
        for app in self.apps:
            app.kill()
        super().close()

    def set_ppi(self, ppi):
        if ppi != self.ppi:
            self.kill_all()
        super().set_ppi(ppi)

    def kill_all(self):
        """Kills every program this desktop started and waits for their windows to go."""
        pids = {app.pid for app in self.apps if app.proc.poll() is None}
        for app in self.apps:
            app.kill()
        self.apps = []
        if pids:
            wait_for("the windows of killed programs to go", lambda: not self.shown_pids() & pids)

    def shown_pids(self):
        """The processes that have windows the window manager manages."""
        return {(self.x.describe(w) or {}).get("pid") for w in self.x.managed()}

    def launch(self, exe, args=(), env=None, scale=1, main=lambda w: w["title"] == WINDOW_TITLE, what=None,
               timeout=20.0, wrapper=()):
        """Starts exe and waits until the window manager shows a window of it for which
        main(window) holds, and the program is in the accessibility tree; that window
        becomes app.main. Standard error and the diagnostic log go to the scratch folder.
        `wrapper` is a command that execs the program, keeping its process id
        (env --default-signal=TERM, say)."""
        run_env = self.program_env({"GDK_SCALE": str(scale)} if scale != 1 else {})
        run_env.update(env or {})
        app = self._start_program(App, exe, args, run_env, scale, wrapper)
        what = what or f"the window of {app.exe.name}"
        w = wait_for(what, lambda: app.running() and next((w for w in app.windows() if w["mapped"] and main(w)),
                                                          None), timeout)
        app.main = w["id"]
        # The window manager gives a new window the focus; a person starts typing then.
        wait_for(f"the window of {app.exe.name} to get the focus",
                 lambda: app.running() and self.x.active() == w["id"], timeout)
        wait_for(f"{app.exe.name} in the accessibility tree", lambda: app.running() and app.accessible(), timeout)
        return app

    def _start_program(self, app_class, exe, args, run_env, scale, wrapper=()):
        """Starts exe with the environment run_env, its standard error and diagnostic log in
        the scratch folder, and returns it as an app_class."""
        exe = Path(exe).resolve()  # the program starts in its own folder
        if not exe.is_file():
            raise HarnessError(f"program not found: {exe}")
        # Asking a program that has ended for its accessible objects only gets warnings
        # from the accessibility library: start when the tree holds just the running ones.
        running = len([a for a in self.apps if a.proc.poll() is None])
        wait_for("programs that ended to leave the accessibility tree",
                 lambda: atspi().Registry.getDesktop(0).childCount <= running)
        self._launches += 1
        stem = f"{self._launches:03d}"
        stderr_path = self.scratch / f"{stem}.stderr"
        log_path = self.scratch / f"{stem}.log"
        with open(stderr_path, "wb") as err:
            proc = subprocess.Popen([*wrapper, str(exe), f"--debug-log={log_path}", *args], env=run_env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                    cwd=str(exe.parent))
        app = app_class(self, exe, proc, stderr_path, log_path, scale)
        self.apps.append(app)
        return app


# ------------------------------------------------------------------- Wayland
# A line of the protocol log a program prints with WAYLAND_DEBUG=client: a request it sends
# ("[ 468850.064]  -> xdg_toplevel@20.set_title("Form1")") or an event it receives.
WAYLAND_DEBUG_LINE = re.compile(r"^\[\s*\d+\.\d+\]\s+(?:-> )?\w+@\d+\.\w+\(")
_REQUEST = re.compile(r"^\[\s*\d+\.\d+\]\s+-> (?P<object>\w+@\d+)\.(?P<request>\w+)\((?P<args>.*)\)$")
_NEW_ID = re.compile(r"new id (\w+@\d+)")


def wayland_toplevels(lines):
    """The toplevel windows a program made, from its WAYLAND_DEBUG=client log: for each
    wl_surface id (the number weston's scene graph shows as the surface ID) that is a live
    xdg_toplevel, what the program asked of it: title, app_id and parent (the surface id
    of the toplevel it set as its parent, or None)."""
    surface_of = {}  # xdg_surface@N or xdg_toplevel@N -> wl_surface id
    toplevels = {}
    for line in lines:
        m = _REQUEST.match(line)
        if not m:
            continue
        obj, request, args = m["object"], m["request"], m["args"]
        new = _NEW_ID.search(args)
        if request == "get_xdg_surface" and new:
            surface_of[new[1]] = int(args.rsplit("wl_surface@", 1)[1])
        elif request == "get_toplevel" and new and obj in surface_of:
            surface_of[new[1]] = surface_of[obj]
            toplevels[surface_of[obj]] = {"title": None, "app_id": None, "parent": None}
        elif obj.startswith("xdg_toplevel@") and obj in surface_of:
            surface = surface_of[obj]
            if request == "destroy":
                toplevels.pop(surface, None)
                del surface_of[obj]
            elif request in ("set_title", "set_app_id") and surface in toplevels:
                toplevels[surface][request[4:]] = args[1:-1] if args.startswith('"') else None
            elif request == "set_parent" and surface in toplevels:
                toplevels[surface]["parent"] = surface_of.get(args)
        elif obj.startswith("xdg_surface@") and request == "destroy":
            surface_of.pop(obj, None)
    return toplevels


class WaylandApp(App):
    """A program in the desktop's Wayland session. Its windows are what weston's scene graph
    shows of its process: there are no screen positions on Wayland for the program itself
    to know, and its accessible objects' window coordinates start at its surface's corner,
    which includes the shadow GTK draws around a window with client-side decorations."""

    def windows(self):
        """This program's toplevel windows in the compositor, topmost first, each with "id"
        (its surface's id), "title", "app_id" and "rect" on the X screen."""
        found = []
        for w in self.desktop.compositor.windows():
            if w["pid"] == self.pid:
                found.append(dict(w, id=w["surface"], mapped=True))
        return found

    def windows_safe(self):
        try:
            return [(w["id"], w["title"], w["rect"]) for w in self.windows()]
        except Exception as e:  # only for error messages
            return str(e)

    def main_window(self):
        w = next((w for w in self.windows() if w["id"] == self.main), None)
        if w is None:
            raise HarnessError(f"the main window (surface {self.main}) of {self.exe.name} is not shown")
        return w

    def to_screen(self, window, rect):
        x, y, _, _ = window["rect"]
        rx, ry, rw, rh = rect
        return x + (rx * 2 + rw) // 2, y + (ry * 2 + rh) // 2

    def x_resources(self):
        raise HarnessError("a Wayland program holds nothing in the X server")

    def protocol_log(self):
        """The program's WAYLAND_DEBUG lines."""
        return [line for line in self.stderr().splitlines() if WAYLAND_DEBUG_LINE.match(line)]

    def toplevels(self):
        return wayland_toplevels(self.protocol_log())

    def warnings(self):
        return [line for line in super().warnings() if not WAYLAND_DEBUG_LINE.match(line)]


class WaylandDesktop(Desktop):
    """The test desktop with a Wayland session instead of a window manager: weston nested
    in the X server, the accessibility bus, and programs started with GTK's Wayland
    back-end (no DISPLAY in their environment) that log their Wayland requests
    (WAYLAND_DEBUG=client, on standard error, which App.warnings() leaves out)."""

    def __init__(self, screenshots=None):
        super().__init__(screenshots, window_manager=False, compositor=True)

    def shown_pids(self):
        return {w["pid"] for w in self.compositor.windows()}

    def launch(self, exe, args=(), env=None, scale=1, main=lambda w: w["title"] == WINDOW_TITLE, what=None,
               timeout=20.0, wrapper=()):
        """Starts exe in the Wayland session and waits until the compositor shows a window
        of it for which main(window) holds, and the program is in the accessibility tree
        with a window the compositor has made active; that window becomes app.main."""
        if scale != 1:
            raise HarnessError("the Wayland session runs at the compositor's scale 1 only")
        app = self._start_program(WaylandApp, exe, args, self.wayland_env({"WAYLAND_DEBUG": "client", **(env or {})}),
                                  scale, wrapper)
        what = what or f"the window of {app.exe.name}"
        w = wait_for(what, lambda: app.running() and next((w for w in app.windows() if main(w)), None), timeout)
        app.main = w["id"]
        # The compositor activates a new window: the accessibility tree shows it active.
        app.wait_tree(f"a window of {app.exe.name} to be active",
                      lambda t: [c for c in t["children"] if "active" in c["states"]], timeout)
        return app

    def move_away(self):
        """Parks the pointer on a corner of the compositor's output that no window covers:
        weston keeps the pointer where it last saw it when it leaves weston's X window, so
        a pointer parked outside would still hover there."""
        ox, oy = self.compositor.origin
        w, h = self.compositor.size
        windows = [v["rect"] for v in self.compositor.windows()]
        for x, y in ((ox + w - 2, oy + h - 2), (ox + 1, oy + h - 2), (ox + w - 2, oy + 1), (ox + 1, oy + 1)):
            if not any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in windows):
                self.xdotool("mousemove", str(x), str(y))
                return
        raise HarnessError(f"windows cover every corner of the compositor's output: {windows}")

    def move_window(self, window, dx, dy):
        """Moves a window by (dx, dy) as a person does with the compositor's own binding,
        dragging it with the Super key held, and waits until it has moved."""
        x, y, w, h = window["rect"]
        cx, cy = x + w // 2, y + h // 2
        self.xdotool("mousemove", str(cx), str(cy), "keydown", "super", "mousedown", "1", "sleep", "0.2",
                     "mousemove", str(cx + dx), str(cy + dy), "sleep", "0.2", "mouseup", "1", "keyup", "super")
        target = (x + dx, y + dy)
        return wait_for(f"window {window['title']!r} to move to {target}",
                        lambda: next((v for v in self.compositor.windows()
                                      if v["pid"] == window["pid"] and v["surface"] == window["surface"]
                                      and v["rect"][:2] == target), None))


# ------------------------------------------------------------- command line
def _show_private(exe, shots, ppi):
    """Starts exe on a private desktop, screenshots the window and its message,
    dismisses the message and closes the window; returns (paths, exit code)."""
    with Desktop(screenshots=shots) as d:
        d.set_ppi(ppi)
        app = d.launch(exe)
        main = app.main_window()
        d.move_away()
        tree, buttons = app.wait_tree("the button", lambda t: find_all(t, "push button", showing=True))
        paths = [d.screenshot("linux-window.png", main["frame"])]
        d.click(*app.to_screen(main, buttons[0]["window"]))
        msg = app.wait_dialog()
        app.wait_tree("the message's OK button", lambda t: find_all(t, "push button", "OK", showing=True))
        d.move_away()
        paths.append(d.screenshot("linux-message.png", msg["frame"]))
        d.key("Return")
        app.wait_no_dialog()
        d.wm_close(app.main)
        return paths, app.exit_code()


def _picture(exe, path, ppi, color_scheme=None, message=None):
    """The window of exe at `ppi` as a person first sees it, on a private desktop, with the
    frame openbox draws: title bar active, the focus on the button, the pointer elsewhere;
    saved losslessly to `path`. With `color_scheme`, the desktop's settings portal answers
    that preference (desktop.COLOR_SCHEMES), and the picture waits until the program has
    shown its answer; with `message`, the message the button opens is saved there too."""
    with Desktop() as d:
        d.set_ppi(ppi)
        if color_scheme:
            d.start_portal(color_scheme)
        app = d.launch(exe)
        d.move_away()
        tree, buttons = app.wait_tree("the button, focused",
                                      lambda t: [b for b in find_all(t, "push button", showing=True)
                                                 if "focused" in b["states"]])
        wait_for("the window to be active", lambda: d.x.active() == app.main)
        if color_scheme:
            wait_for("the program to show the desktop's colour scheme",
                     lambda: [line for line in app.debug_log() if line.startswith("colour scheme: ")])
        frame = app.main_window()["frame"]
        desktop.save_picture(_settled(d, frame), path)
        if message:
            d.click(*app.to_screen(app.main_window(), buttons[0]["window"]))
            msg = app.wait_dialog()
            app.wait_tree("the message's OK button", lambda t: find_all(t, "push button", "OK", showing=True))
            d.move_away()
            desktop.save_picture(_settled(d, msg["frame"]), message)
            d.key("Return")
            app.wait_no_dialog()
        d.wm_close(app.main)
        code = app.exit_code()
        if code != 0:
            raise HarnessError(f"{Path(exe).name} ended with exit code {code}")
    return path


def _settled(d, rect):
    """The screen's part `rect` once two reads a moment apart agree: the program has drawn
    its last change."""
    shots = [d.pixels(rect)]

    def same():
        time.sleep(0.1)
        shots.append(d.pixels(rect))
        return shots[-1].tobytes() == shots[-2].tobytes()

    wait_for(f"the screen at {rect} to settle", same)
    return shots[-1]


def session():
    """The desktop session this command was started in, as a program started here finds
    it: a Wayland session when WAYLAND_DISPLAY is set (GTK tries Wayland first, also where
    an X server for older programs runs beside it), else the X display in DISPLAY; None
    outside any."""
    if os.environ.get("WAYLAND_DISPLAY"):
        return f"the Wayland session {os.environ['WAYLAND_DISPLAY']}"
    if os.environ.get("DISPLAY"):
        return f"the X display {os.environ['DISPLAY']}"
    return None


def _show_in_session(exe, where):
    """Starts exe, with this command's environment, in the session a person uses and waits
    until they close it."""
    log(f"starting {exe} in {where}: close its window to end it")
    return subprocess.run([str(Path(exe).resolve())]).returncode


def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("show", help="show a program; without a display, screenshot it and its message")
    p.add_argument("exe")
    p.add_argument("--screenshots", default=str(REPO / "build" / "screenshots"))
    p.add_argument("--ppi", type=int, default=96)
    p = sub.add_parser("picture", help="save a picture of the window as a person first sees it")
    p.add_argument("exe")
    p.add_argument("png")
    p.add_argument("--ppi", type=int, default=120)
    p.add_argument("--color-scheme", choices=sorted(desktop.COLOR_SCHEMES),
                   help="run the settings portal answering this preference")
    p.add_argument("--message", help="also save the message the button opens, to this PNG")
    args = ap.parse_args(argv)
    try:
        if args.cmd == "picture":
            print(f"picture: {_picture(args.exe, args.png, args.ppi, args.color_scheme, args.message)}")
            return 0
        where = session()
        if where:
            print(f"exit code: {_show_in_session(args.exe, where)}")
        else:
            paths, code = _show_private(args.exe, args.screenshots, args.ppi)
            print_shown(paths, code)
    except HarnessError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
