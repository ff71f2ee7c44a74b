"""Drives the Linux program on GTK 3 as a person meets it, on a private X desktop.

A Desktop owns one private X display (Xvfb on a display number it picks itself), a
window manager (openbox with the settings in openbox-rc.xml), an XSETTINGS daemon
(xsettingsd) that tells GTK the screen's resolution, and a private D-Bus session with
the accessibility bus (at-spi-bus-launcher). Programs started on it are seen two ways:
through X itself (the window manager's list of managed windows, their titles, types,
frames, geometry and icons, read with python3-xlib) and through the accessibility tree
(AT-SPI, read with python3-pyatspi), which shows roles, names, states such as FOCUSED
and MODAL, and widget rectangles. Input is real: xdotool sends X key and button events
through XTEST, exactly as a keyboard and a mouse would arrive.

Every wait polls until a deadline; one that runs out raises HarnessError naming what it
waited for and the last state it saw. A Desktop always cleans up: the programs it
started are killed and its own services stopped, by their process ids, also when a test
fails or CTest ends the run.

Command line (used by run.sh):
    harness.py show EXE [--screenshots DIR] [--ppi N]
        on $DISPLAY: start EXE there for a person to use and print its exit code;
        without a display: start it on a private desktop, screenshot the window and the
        open message, dismiss the message, close the window, print the paths and the
        exit code.

Run with Debian's /usr/bin/python3, which sees python3-pyatspi and python3-xlib.
"""

import atexit
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import warnings
from pathlib import Path

sys.path.append(str(Path(__file__).resolve().parents[1]))  # tests/e2e, for what both harnesses share
from waiting import (HarnessError, find_tool, holds_for, log, print_shown, read_reported_line, short,
                     terminate_cleanly_on_sigterm, wait_for)  # noqa: E402,F401

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[2]
DEFAULT_BUILD = REPO / "build" / "linux"
OPENBOX_CONFIG = HERE / "openbox-rc.xml"
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SCREEN_SIZE = (1280, 1024)

WINDOW_TITLE = "Form1"


# ------------------------------------------------------------------ services
class Service:
    """A helper process of the desktop (Xvfb, D-Bus, openbox, ...), started in a process
    group of its own so that stopping it also stops what it started (the accessibility
    bus launcher starts a bus daemon and a registry)."""

    def __init__(self, name, args, env=None, pass_fds=(), log_path=None):
        self.name = name
        out = open(log_path, "ab") if log_path else subprocess.DEVNULL
        try:
            self.proc = subprocess.Popen(args, env=env, pass_fds=pass_fds, stdin=subprocess.DEVNULL, stdout=out,
                                         stderr=subprocess.STDOUT, start_new_session=True)
        except OSError as e:
            raise HarnessError(f"cannot start {name}: {e}") from e
        finally:
            if log_path:
                out.close()

    def running(self):
        return self.ended() is None

    def ended(self):
        """None while the service runs, else how it ended. Looks without waiting for the
        process, so that its id stays reserved for stop()."""
        if self.proc.returncode is not None:
            return f"exit code {self.proc.returncode}"
        try:
            info = os.waitid(os.P_PID, self.proc.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        except ChildProcessError:
            return "an unknown status"
        if info is None:
            return None
        if info.si_code == os.CLD_EXITED:
            return f"exit code {info.si_status}"
        return f"signal {info.si_status}"

    def stop(self):
        # The group is signalled only while its leader has not been waited for: until
        # then no other process can be given its id, so the signal reaches only what
        # this service started.
        if self.proc.returncode is not None:
            return
        self._signal_group(signal.SIGTERM)
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self._signal_group(signal.SIGKILL)
            self.proc.wait(5)

    def _signal_group(self, sig):
        try:
            os.killpg(self.proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass


def _start_reporting(name, args, option, what, env=None, log_path=None):
    """Starts a service that reports `what` on a pipe named by `option` (a prefix the
    pipe's descriptor number is appended to) and returns (service, report)."""
    read_fd, write_fd = os.pipe()
    try:
        service = Service(name, [*args, f"{option}{write_fd}"], env=env, pass_fds=(write_fd,), log_path=log_path)
    finally:
        os.close(write_fd)
    try:
        return service, read_reported_line(
            read_fd, lambda: None if service.running() else f"{service.name} ended ({service.ended()})",
            f"{service.name} to report {what}")
    except BaseException:
        service.stop()
        raise
    finally:
        os.close(read_fd)


# ----------------------------------------------------------------------- X
def _xsettings_dpi(data):
    """The Xft/DPI value in an _XSETTINGS_SETTINGS property, or None."""
    if len(data) < 12:
        return None
    order = "<" if data[0] == 0 else ">"
    (count,) = struct.unpack_from(order + "I", data, 8)
    pos = 12
    for _ in range(count):
        kind = data[pos]
        (name_len,) = struct.unpack_from(order + "H", data, pos + 2)
        name = data[pos + 4:pos + 4 + name_len].decode(errors="replace")
        pos += 4 + ((name_len + 3) & ~3) + 4  # header, padded name, last-change serial
        if kind == 0:  # integer
            (value,) = struct.unpack_from(order + "i", data, pos)
            pos += 4
            if name == "Xft/DPI":
                return value
        elif kind == 1:  # string
            (length,) = struct.unpack_from(order + "I", data, pos)
            pos += 4 + ((length + 3) & ~3)
        elif kind == 2:  # colour
            pos += 8
        else:
            return None
    return None


class X:
    """One connection to the X server for reading windows and their properties."""

    def __init__(self, name):
        from Xlib import X as XC, display, error  # Debian's python3-xlib
        self.XC = XC
        self.error = error
        try:
            self.d = display.Display(name)
        except Exception as e:
            raise HarnessError(f"cannot connect to X display {name}: {e}") from e
        self.root = self.d.screen().root
        self._atoms = {}

    def close(self):
        self.d.close()

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.d.intern_atom(name)
        return self._atoms[name]

    def atom_name(self, atom):
        return self.d.get_atom_name(atom)

    def window(self, wid):
        return self.d.create_resource_object("window", wid)

    def prop(self, win, name, kind=None):
        """A property's value (a sequence, or bytes for 8-bit data), or None."""
        if isinstance(win, int):
            win = self.window(win)
        try:
            p = win.get_full_property(self.atom(name), kind if kind is not None else self.XC.AnyPropertyType,
                                      sizehint=1 << 22)
        except self.error.XError:
            return None
        return None if p is None else p.value

    def text(self, win, name):
        value = self.prop(win, name)
        if value is None:
            return None
        if isinstance(value, str):
            return value
        return bytes(value).decode("utf-8", errors="replace")

    def title(self, win):
        t = self.text(win, "_NET_WM_NAME")
        return t if t is not None else self.text(win, "WM_NAME")

    def managed(self):
        """Window ids the window manager manages, oldest first."""
        value = self.prop(self.root, "_NET_CLIENT_LIST")
        return list(value) if value is not None else []

    def active(self):
        value = self.prop(self.root, "_NET_ACTIVE_WINDOW")
        return value[0] if value else None

    def describe(self, wid):
        """What a person can see of a managed window, as plain data; None when it has gone."""
        w = self.window(wid)
        try:
            attrs = w.get_attributes()
            geom = w.get_geometry()
            origin = self.root.translate_coords(w, 0, 0)
        except self.error.XError:
            return None
        pid = self.prop(w, "_NET_WM_PID")
        types = self.prop(w, "_NET_WM_WINDOW_TYPE") or []
        states = self.prop(w, "_NET_WM_STATE") or []
        extents = self.prop(w, "_NET_FRAME_EXTENTS")
        transient = self.prop(w, "WM_TRANSIENT_FOR")
        left, right, top, bottom = list(extents) if extents is not None and len(extents) == 4 else (0, 0, 0, 0)
        x, y = origin.x, origin.y
        return {
            "id": wid,
            "pid": pid[0] if pid else None,
            "title": self.title(w),
            "types": sorted(self.atom_name(a).replace("_NET_WM_WINDOW_TYPE_", "").lower() for a in types),
            "states": sorted(self.atom_name(a).replace("_NET_WM_STATE_", "").lower() for a in states),
            "transient_for": transient[0] if transient else None,
            "mapped": attrs.map_state == self.XC.IsViewable,
            "client": (x, y, geom.width, geom.height),
            "frame": (x - left, y - top, geom.width + left + right, geom.height + top + bottom),
            "extents": (left, right, top, bottom),
        }

    def shown_toplevels(self):
        """Ids of the root's mapped children: frames, and menus and popups that the
        window manager or a program shows without a frame."""
        try:
            children = self.root.query_tree().children
        except self.error.XError:
            return set()
        shown = set()
        for c in children:
            try:
                if c.get_attributes().map_state == self.XC.IsViewable:
                    shown.add(c.id)
            except self.error.XError:
                continue
        return shown

    def xsettings(self):
        """(owner window id, Xft/DPI) of the running XSETTINGS daemon, or None."""
        owner = self.d.get_selection_owner(self.atom("_XSETTINGS_S0"))
        if owner in (0, self.XC.NONE):
            return None
        data = self.prop(owner, "_XSETTINGS_SETTINGS")
        if data is None:
            return None
        return owner.id, _xsettings_dpi(bytes(data))

    def icon_sizes(self, wid):
        """The (width, height) of every image in a window's _NET_WM_ICON, in order."""
        data = self.prop(wid, "_NET_WM_ICON")
        if data is None:
            return []
        data = list(data)
        sizes, pos = [], 0
        while pos + 2 <= len(data):
            w, h = data[pos], data[pos + 1]
            sizes.append((w, h))
            pos += 2 + w * h
        if pos != len(data):
            raise HarnessError(f"_NET_WM_ICON of window {wid:#x} is malformed: sizes so far {sizes}")
        return sizes

    def client_resources(self, wid):
        """What the X server holds for the client that created window `wid`, by kind
        (WINDOW, PIXMAP, GC, PICTURE, ...), from the X-Resource extension."""
        from Xlib.ext import res  # noqa: F401  (registers the extension's requests)
        clients = self.d.res_query_clients().clients
        for c in clients:
            if wid & ~c.resource_mask == c.resource_base:
                reply = self.d.res_query_client_resources(c.resource_base)
                return {self.atom_name(t.resource_type): t.count for t in reply.types}
        raise HarnessError(f"the X server knows no client owning window {wid:#x}")


# -------------------------------------------------------------- accessibility
_atspi = None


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

    def tree(self):
        """A snapshot of the program's whole accessibility tree."""
        a = self.accessible()
        if a is None:
            raise HarnessError(f"{self.exe.name} is not in the accessibility tree")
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

    # -- positions
    def to_screen(self, window, rect):
        """Screen point at the centre of `rect`, given in the logical pixels of the X
        window `window` (the accessibility tree's window coordinates)."""
        x, y, _, _ = window["client"]
        rx, ry, rw, rh = rect
        return x + (rx * 2 + rw) * self.scale // 2, y + (ry * 2 + rh) * self.scale // 2


# -------------------------------------------------------------------- desktop
class Desktop:
    """Xvfb, a private D-Bus session with the accessibility bus, openbox and
    xsettingsd; with input, screenshots and starting programs.

    Use as a context manager, or call start() and close()."""

    def __init__(self, screenshots=None, display=None):
        self.screenshots = Path(screenshots or os.environ.get("HB_SCREENSHOTS")
                                or DEFAULT_BUILD / "screenshots" / "e2e")
        self.shared_display = display  # a display of someone else's: nothing of ours runs on it
        self.services = []
        self.xsettingsd = None
        self.apps = []
        self.ppi = None
        self.x = None
        self.display_name = display
        self.env = None
        self.scratch = None
        self._launches = 0
        self._closed = False

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    # -- lifetime
    def start(self, ppi=96):
        atexit.register(self.close)
        terminate_cleanly_on_sigterm()
        self.scratch = Path(tempfile.mkdtemp(prefix="hb-gtk-e2e-"))
        try:
            self.xdotool_path = find_tool("xdotool")
            self.wmctrl = find_tool("wmctrl")
            self.import_ = find_tool("import")
            if self.shared_display is None:
                self._start_private_desktop()
            else:
                self.env = dict(os.environ, DISPLAY=self.shared_display)
                self.x = X(self.shared_display)
            if self.shared_display is None:
                self.set_ppi(ppi)
        except BaseException:
            self.close()
            raise

    def _start_private_desktop(self):
        xvfb, number = _start_reporting(
            "Xvfb", [find_tool("Xvfb"), "-screen", "0", f"{SCREEN_SIZE[0]}x{SCREEN_SIZE[1]}x24",
                     "-nolisten", "tcp", "-noreset", "-displayfd"], "", "its display number")
        self.services.append(xvfb)
        self.display_name = ":" + number
        log(f"Xvfb on {self.display_name}")
        # The programs see only this desktop: its display and bus, settings of their own
        # (an empty configuration folder, so a developer's GTK settings change nothing)
        # and a UTF-8 locale for file names that are not ASCII.
        # The accessibility bridge of each program puts its socket in the runtime folder.
        config = self.scratch / "config"
        runtime = self.scratch / "runtime"
        config.mkdir()
        runtime.mkdir(mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "AT_SPI", "GTK_", "GDK_", "XDG_", "WAYLAND", "NO_AT_BRIDGE"))}
        env.update(DISPLAY=self.display_name, XDG_CONFIG_HOME=str(config), XDG_RUNTIME_DIR=str(runtime),
                   LC_ALL="C.UTF-8", GSETTINGS_BACKEND="memory")
        self.env = env
        self.x = X(self.display_name)

        bus, address = _start_reporting(
            "dbus-daemon", [find_tool("dbus-daemon"), "--session", "--nofork", "--nopidfile"],
            "--print-address=", "its address", env=env, log_path=self.scratch / "dbus.log")
        self.services.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        # This process asks the accessibility bus too: it must find this session's.
        for k in [k for k in os.environ if k.startswith(("DBUS_", "AT_SPI"))]:
            del os.environ[k]
        os.environ.update(DBUS_SESSION_BUS_ADDRESS=address, DISPLAY=self.display_name,
                          XDG_RUNTIME_DIR=str(runtime))

        if not os.access(AT_SPI_BUS_LAUNCHER, os.X_OK):
            raise HarnessError(f"{AT_SPI_BUS_LAUNCHER} is missing: install at-spi2-core")
        self.services.append(Service("at-spi-bus-launcher", [AT_SPI_BUS_LAUNCHER, "--launch-immediately"], env=env,
                                     log_path=self.scratch / "at-spi.log"))
        # The launcher announces its bus on the root window once the bus runs.
        wait_for("the accessibility bus (AT_SPI_BUS on the root window)",
                 lambda: self._service_alive() and self.x.prop(self.x.root, "AT_SPI_BUS"))

        self.services.append(Service("openbox", [find_tool("openbox"), "--config-file", str(OPENBOX_CONFIG),
                                                 "--sm-disable"], env=env, log_path=self.scratch / "openbox.log"))
        wait_for("the window manager (_NET_SUPPORTING_WM_CHECK on the root window)",
                 lambda: self._service_alive() and self.x.prop(self.x.root, "_NET_SUPPORTING_WM_CHECK"))

    def _service_alive(self):
        for s in self.services + ([self.xsettingsd] if self.xsettingsd else []):
            if not s.running():
                raise HarnessError(f"{s.name} ended ({s.ended()}); HB_KEEP_SCRATCH=1 keeps its output")
        return True

    def close(self):
        if self._closed:
            return
        self._closed = True
        for app in self.apps:
            app.kill()
        if self.xsettingsd:
            self.xsettingsd.stop()
        for s in reversed(self.services):
            s.stop()
        if self.x is not None:
            try:
                self.x.close()
            except Exception:
                pass
        if self.scratch and not os.environ.get("HB_KEEP_SCRATCH"):
            shutil.rmtree(self.scratch, ignore_errors=True)

    def set_ppi(self, ppi):
        """Makes programs started from now on read `ppi` pixels per inch: a new XSETTINGS
        daemon announces Xft/DPI = ppi * 1024, which GTK reads when it starts."""
        if ppi == self.ppi:
            return
        if self.shared_display is not None:
            raise HarnessError("the resolution of a display of someone else's is not ours to change")
        self.kill_all()
        old = self.xsettingsd
        if old:
            old.stop()
            self.xsettingsd = None
        conf = self.scratch / f"xsettings-{ppi}.conf"
        conf.write_text(f"Xft/DPI {ppi * 1024}\n")
        self.xsettingsd = Service("xsettingsd", [find_tool("xsettingsd"), "-c", str(conf)], env=self.env,
                                  log_path=self.scratch / "xsettingsd.log")
        wait_for(f"the XSETTINGS daemon to announce Xft/DPI {ppi * 1024}",
                 lambda: self._service_alive() and (self.x.xsettings() or (None, None))[1] == ppi * 1024)
        self.ppi = ppi

    def kill_all(self):
        """Kills every program this desktop started and waits for their windows to go."""
        pids = {app.pid for app in self.apps if app.proc.poll() is None}
        for app in self.apps:
            app.kill()
        self.apps = []
        if pids:
            wait_for("the windows of killed programs to go",
                     lambda: not [w for w in self.x.managed() if (self.x.describe(w) or {}).get("pid") in pids])

    # -- programs
    def launch(self, exe, args=(), env=None, scale=1, main=lambda w: w["title"] == WINDOW_TITLE, what=None,
               timeout=20.0):
        """Starts exe and waits until the window manager shows a window of it for which
        main(window) holds, and the program is in the accessibility tree; that window
        becomes app.main. Standard error and the diagnostic log go to files."""
        exe = Path(exe).resolve()  # the program starts in its own folder
        if not exe.is_file():
            raise HarnessError(f"program not found: {exe}")
        if self.shared_display is None:
            # Asking a program that has ended for its accessible objects only gets warnings
            # from the accessibility library: start when the tree holds just the running ones.
            running = len([a for a in self.apps if a.proc.poll() is None])
            wait_for("programs that ended to leave the accessibility tree",
                     lambda: atspi().Registry.getDesktop(0).childCount <= running)
        self._launches += 1
        stem = f"{self._launches:03d}"
        stderr_path = self.scratch / f"{stem}.stderr"
        log_path = self.scratch / f"{stem}.log"
        run_env = dict(self.env)
        if scale != 1:
            run_env["GDK_SCALE"] = str(scale)
        run_env.update(env or {})
        with open(stderr_path, "wb") as err:
            proc = subprocess.Popen([str(exe), f"--debug-log={log_path}", *args], env=run_env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                    cwd=str(exe.parent))
        app = App(self, exe, proc, stderr_path, log_path, scale)
        self.apps.append(app)
        what = what or f"the window of {exe.name}"
        w = wait_for(what, lambda: app.running() and next((w for w in app.windows() if w["mapped"] and main(w)),
                                                          None), timeout)
        app.main = w["id"]
        if self.shared_display is None:
            # The window manager gives a new window the focus; a person starts typing then.
            wait_for(f"the window of {exe.name} to get the focus", lambda: app.running() and self.x.active() == w["id"],
                     timeout)
            wait_for(f"{exe.name} in the accessibility tree", lambda: app.running() and app.accessible(), timeout)
        return app

    # -- input: real X events
    def xdotool(self, *args):
        try:
            r = subprocess.run([self.xdotool_path, *args], env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=15)
        except subprocess.TimeoutExpired as e:
            raise HarnessError(f"xdotool {' '.join(args)} did not finish within 15s") from e
        if r.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(args)} failed: {r.stdout.decode(errors='replace')}")
        return r.stdout.decode(errors="replace")

    def click(self, x, y):
        """A real left click at screen point (x, y)."""
        self.xdotool("mousemove", str(int(x)), str(int(y)), "click", "1")

    def key(self, *keys):
        """Real key presses to the window with the focus, e.g. key("space"), key("alt+F4")."""
        self.xdotool("key", "--clearmodifiers", "--delay", "30", *keys)

    def move_away(self):
        """Parks the pointer where no window is, so nothing shows a hover highlight."""
        self.xdotool("mousemove", str(SCREEN_SIZE[0] - 2), str(SCREEN_SIZE[1] - 2))

    def wm_close(self, wid):
        """Asks the window manager to close a window, as a taskbar or pager does
        (_NET_CLOSE_WINDOW; the window manager sends the window WM_DELETE_WINDOW)."""
        r = subprocess.run([self.wmctrl, "-i", "-c", hex(wid)], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=15)
        if r.returncode != 0:
            raise HarnessError(f"wmctrl -i -c {wid:#x} failed: {r.stdout.decode(errors='replace')}")

    def wmctrl_close_title(self, title):
        """The same request, for the window with this title, as a person types it."""
        r = subprocess.run([self.wmctrl, "-c", title], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=15)
        if r.returncode != 0:
            raise HarnessError(f"wmctrl -c {title} failed: {r.stdout.decode(errors='replace')}")

    def close_box(self, window):
        """Screen point of the close box in the frame openbox draws around `window`:
        the last button at the right end of the title bar (openbox-rc.xml puts it
        there), as wide as the title bar is high less the frame's padding."""
        fx, fy, fw, _ = window["frame"]
        left, right, top, _ = window["extents"]
        if top <= 0:
            raise HarnessError(f"window {window['id']:#x} has no title bar: {window}")
        return fx + fw - right - top // 2, fy + top // 2

    def move(self, wid, x, y):
        """Moves a window's frame to (x, y) as a person dragging it would, through the
        window manager, and waits until it is there."""
        self.xdotool("windowmove", str(wid), str(x), str(y))
        return wait_for(f"window {wid:#x} to move to ({x}, {y})",
                        lambda: (lambda w: w if w and w["frame"][:2] == (x, y) else None)(self.x.describe(wid)))

    # -- screenshots
    def screenshot(self, name, rect=None):
        """Saves the screen, or the part (x, y, width, height) of it, as PNG."""
        self.screenshots.mkdir(parents=True, exist_ok=True)
        path = self.screenshots / name
        args = [self.import_, "-display", self.display_name, "-window", "root"]
        if rect:
            x, y, w, h = rect
            args += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        r = subprocess.run([*args, str(path)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if r.returncode != 0 or not path.is_file() or path.stat().st_size == 0:
            raise HarnessError(f"screenshot {path} was not written: {r.stderr.decode(errors='replace')}")
        return path

    def pixels(self, rect):
        """The screen's pixels inside (x, y, width, height) as (r, g, b) tuples, row by row."""
        x, y, w, h = rect
        r = subprocess.run([self.import_, "-display", self.display_name, "-window", "root", "-crop",
                            f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if r.returncode != 0 or len(r.stdout) != w * h * 3:
            raise HarnessError(f"reading the screen at {rect} failed: {r.stderr.decode(errors='replace')}")
        data = r.stdout
        return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]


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


def _show_on_display(exe, display):
    """Starts exe on a display a person uses and waits until they close it."""
    env = dict(os.environ, DISPLAY=display)
    log(f"starting {exe} on {display}: close its window to end it")
    return subprocess.run([str(Path(exe).resolve())], env=env).returncode


def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("show", help="show a program; without a display, screenshot it and its message")
    p.add_argument("exe")
    p.add_argument("--screenshots", default=str(REPO / "build" / "screenshots"))
    p.add_argument("--ppi", type=int, default=96)
    args = ap.parse_args(argv)
    try:
        if os.environ.get("DISPLAY"):
            print(f"exit code: {_show_on_display(args.exe, os.environ['DISPLAY'])}")
        else:
            paths, code = _show_private(args.exe, args.screenshots, args.ppi)
            print_shown(paths, code)
    except HarnessError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
