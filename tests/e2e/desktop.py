"""The private test desktop that both end-to-end suites, run.sh and the benchmark start
programs on.

A Desktop is an X server of its own (Xvfb, on a display number it picks itself) and, as
asked, the services of a desktop on it, each started in its own method of Desktop.start():
- a private D-Bus session with the accessibility bus (at-spi-bus-launcher), for a suite
  that reads programs through the accessibility tree. The bus starts no service by
  activation: only what the desktop itself runs answers there, and a question to anything
  else fails at once;
- on that bus, when a test asks for it (start_portal), the settings portal
  (xdg-desktop-portal with its GTK implementation), which hands programs the desktop's
  light or dark preference from a GSettings keyfile of its own (set_color_scheme);
- the window manager: openbox, with the settings in openbox-rc.xml;
- the resolution: an XSETTINGS daemon (xsettingsd) announcing Xft/DPI, which GTK reads when
  it starts (set_ppi);
- a Wayland session: weston, nested in the X server as one X window at the screen's
  top-left corner, with the settings in weston.ini. Its clients are GTK programs on GTK's Wayland
  back-end; they read the resolution from GSettings' text-scaling-factor (a keyfile that
  set_ppi writes beside XSETTINGS), and X input to weston's window reaches them.
What each service tells programs (the display, the bus) goes into one environment, and
program_env() hands it to every program started on the desktop; wayland_env() is the same
for a program of the Wayland session, which sees no X display at all.

X is read with python3-xlib, the screen with python3-pil (one reader, pixels(), for
screenshots and pixel checks alike), and input is real: xdotool sends key and button
events through XTEST, as a keyboard and a mouse would.

Every service runs in a process group of its own and is stopped by its process id when the
desktop closes, also when a test fails or CTest ends the run with SIGTERM. Given an
existing display (a person's), a Desktop starts nothing and changes nothing there.

No Debian Python library reads the XSETTINGS property's format: python3-xlib fetches its
bytes and xsettings_dpi() reads the few fields it needs (GDK would read it too, but only
with GTK loaded into this process and a main loop of its own). Likewise nothing reads a
Wayland compositor's windows: a Wayland client may not see other clients' surfaces.
weston-debug prints weston's scene graph (every window's process, title, app id and place),
and scene_graph_windows() reads the lines it needs.

Run with Debian's /usr/bin/python3, which sees python3-xlib and python3-pil.
"""

import atexit
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
from pathlib import Path

from waiting import HarnessError, find_tool, log, terminate_cleanly_on_sigterm, wait_for

HERE = Path(__file__).resolve().parent
OPENBOX_CONFIG = HERE / "openbox-rc.xml"
WESTON_CONFIG = HERE / "weston.ini"
# The nested compositor's socket, in the desktop's own runtime folder; not "wayland-0", the
# name a program tries when WAYLAND_DISPLAY is unset, so that only a program told the name
# finds the session.
WAYLAND_SOCKET = "hb-wayland"
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PORTAL = "/usr/libexec/xdg-desktop-portal"
PORTAL_GTK = "/usr/libexec/xdg-desktop-portal-gtk"
# The session bus: Debian's session configuration without its service folders, so that no
# program's question starts a service the test did not (a settings portal, above all).
SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
# The desktop's light or dark preference as GSettings holds it (org.gnome.desktop.interface
# color-scheme), and as the settings portal hands it on (org.freedesktop.appearance
# color-scheme).
COLOR_SCHEMES = {"default": 0, "prefer-dark": 1, "prefer-light": 2}
SCREEN_SIZE = (1280, 1024)

# Variables of the calling session that would lead a program to another desktop's bus,
# accessibility registry, settings or scale.
FOREIGN_VARIABLES = ("DBUS_", "AT_SPI", "GTK_", "GDK_", "XDG_", "WAYLAND", "NO_AT_BRIDGE")


# ------------------------------------------------------------------ services
class HeldPortal:
    """The held portal a desktop started (Desktop.start_held_portal)."""

    def __init__(self, service, log_path):
        self.service = service
        self.log_path = log_path

    def questions(self):
        """The questions it was asked so far, as "asked METHOD NAMESPACE KEY" lines."""
        return [line for line in self.log_path.read_text(errors="replace").splitlines() if line.startswith("asked ")]

    def answer(self):
        """Answers every question held, and every later one at once."""
        self.service.proc.send_signal(signal.SIGUSR1)


class Service:
    """A process of the desktop (the X server, the bus, the window manager, ...) in a
    process group of its own, so that stopping it also stops what it started (the
    accessibility bus launcher starts a bus daemon and a registry)."""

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
        """None while the service runs, else how it ended. Looks without reaping the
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
        # The group is signalled only while its leader is unreaped: until then no other
        # process can be given its id, so the signal reaches only what this service started.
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


def _read_reported_line(fd, ended, what, timeout=10.0):
    """Reads the one line a starting service writes to the pipe `fd`, to its end: a service
    that writes it in two pieces must not find the pipe closed. `ended()` says why the
    service has ended, or None while it runs."""
    data = b""
    deadline = time.monotonic() + timeout
    os.set_blocking(fd, False)
    while not data.endswith(b"\n"):
        why = ended()
        if why is not None:
            raise HarnessError(f"{why} before reporting {what}")
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out after {timeout}s waiting for {what}")
        try:
            chunk = os.read(fd, 256)
        except BlockingIOError:
            chunk = b""
        if not chunk:
            time.sleep(0.02)
        data += chunk
    return data.decode().strip()


def _start_reporting(name, args, option, what, env=None, log_path=None):
    """Starts a service that reports `what` on a pipe named by `option` (a prefix the
    pipe's descriptor number is appended to) and returns (service, report)."""
    read_fd, write_fd = os.pipe()
    try:
        service = Service(name, [*args, f"{option}{write_fd}"], env=env, pass_fds=(write_fd,), log_path=log_path)
    finally:
        os.close(write_fd)
    try:
        return service, _read_reported_line(
            read_fd, lambda: None if service.running() else f"{service.name} ended ({service.ended()})",
            f"{service.name} to report {what}")
    except BaseException:
        service.stop()
        raise
    finally:
        os.close(read_fd)


# ----------------------------------------------------------------------- X
def xsettings_dpi(data):
    """The Xft/DPI value in the bytes of an _XSETTINGS_SETTINGS property, or None: byte
    order, serial, count, then records of type, name, last-change serial and value."""
    if len(data) < 12:
        return None
    order = "<" if data[0] == 0 else ">"
    (count,) = struct.unpack_from(order + "I", data, 8)
    pos = 12
    for _ in range(count):
        kind = data[pos]
        (name_len,) = struct.unpack_from(order + "H", data, pos + 2)
        name = data[pos + 4:pos + 4 + name_len]
        pos += 4 + ((name_len + 3) & ~3) + 4
        if kind == 0:  # integer
            if name == b"Xft/DPI":
                return struct.unpack_from(order + "i", data, pos)[0]
            pos += 4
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

    def prop(self, win, name):
        """A property's value (a sequence, or bytes for 8-bit data), or None."""
        if isinstance(win, int):
            win = self.window(win)
        try:
            p = win.get_full_property(self.atom(name), self.XC.AnyPropertyType, sizehint=1 << 22)
        except self.error.XError:
            return None
        return None if p is None else p.value

    def text(self, win, name):
        value = self.prop(win, name)
        if value is None or isinstance(value, str):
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

    def windows_of(self, pid):
        """The shown top-level windows of process `pid` on a screen without a window
        manager, where a program's windows are the root's own children."""
        return [wid for wid in self.shown_toplevels() if (self.prop(wid, "_NET_WM_PID") or [None])[0] == pid]

    def ask_to_close(self, wid):
        """Asks a window to close as a window manager does for its close box: the
        WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in."""
        from Xlib.protocol import event
        message = event.ClientMessage(window=self.window(wid), client_type=self.atom("WM_PROTOCOLS"),
                                      data=(32, [self.atom("WM_DELETE_WINDOW"), self.XC.CurrentTime, 0, 0, 0]))
        self.window(wid).send_event(message, event_mask=0)
        self.d.flush()

    def xsettings_dpi(self):
        """Xft/DPI as the running XSETTINGS daemon announces it, or None."""
        owner = self.d.get_selection_owner(self.atom("_XSETTINGS_S0"))
        if owner in (0, self.XC.NONE):
            return None
        data = self.prop(owner, "_XSETTINGS_SETTINGS")
        return None if data is None else xsettings_dpi(bytes(data))

    def icon_sizes(self, wid):
        """The (width, height) of every image in a window's _NET_WM_ICON, in order."""
        data = list(self.prop(wid, "_NET_WM_ICON") or [])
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
        for c in self.d.res_query_clients().clients:
            if wid & ~c.resource_mask == c.resource_base:
                reply = self.d.res_query_client_resources(c.resource_base)
                return {self.atom_name(t.resource_type): t.count for t in reply.types}
        raise HarnessError(f"the X server knows no client owning window {wid:#x}")


# ------------------------------------------------------------------- Wayland
# weston-debug's account of one view: "View 0 (role xdg_toplevel, PID 123, surface ID 18,
# top-level window 'Form1' of org.example.HelloButton, 0x55f2...):", and a few lines later
# "position: (379, 218) -> (751, 547)", the view's corners in the compositor's space.
_VIEW = re.compile(r"^\s*View \d+ \(role (?P<role>[^,]+), PID (?P<pid>\d+), surface ID (?P<surface>\d+), "
                   r"(?P<label>.*), 0x[0-9a-f]+\):$")
_TOPLEVEL_LABEL = re.compile(r"^top-level window(?: '(?P<title>.*?)')?(?: of (?P<app_id>\S+))?$")
_POSITION = re.compile(r"^\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)$")


def scene_graph_windows(text):
    """The toplevel windows in weston's scene graph (weston-debug scene-graph), topmost
    first: each a dict of pid, surface (the client's id of its surface), title, app_id and
    rect, the surface's (x, y, width, height) in the compositor's space. A GTK window's
    surface includes the shadow it draws around itself."""
    windows, current = [], None
    for line in text.splitlines():
        view = _VIEW.match(line)
        if view:
            current = None
            if view["role"] != "xdg_toplevel":
                continue
            label = _TOPLEVEL_LABEL.match(view["label"])
            if not label:
                raise HarnessError(f"weston's scene graph describes a toplevel in a way this reader does not know: "
                                   f"{line.strip()!r}")
            current = {"pid": int(view["pid"]), "surface": int(view["surface"]), "title": label["title"],
                       "app_id": label["app_id"], "rect": None}
            windows.append(current)
            continue
        position = _POSITION.match(line)
        if position and current is not None and current["rect"] is None:
            x0, y0, x1, y1 = map(int, position.groups())
            current["rect"] = (x0, y0, x1 - x0, y1 - y0)
    missing = [w for w in windows if w["rect"] is None]
    if missing:
        raise HarnessError(f"weston's scene graph gives no position for {missing}")
    return windows


class Compositor:
    """The nested Wayland compositor as its clients' windows show in it: weston's scene
    graph, read with weston-debug (weston runs with --debug for it), placed on the X screen
    where weston's own X window is."""

    def __init__(self, env, origin, size):
        self.env = env
        self.origin = origin  # the X screen point of the compositor's (0, 0)
        self.size = size

    def scene_graph(self):
        try:
            r = subprocess.run([find_tool("weston-debug"), "scene-graph"], env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=10)
        except subprocess.TimeoutExpired as e:
            raise HarnessError("weston-debug scene-graph did not answer within 10s") from e
        if r.returncode != 0:
            raise HarnessError(f"weston-debug scene-graph failed: {r.stderr.decode(errors='replace').strip()}")
        return r.stdout.decode(errors="replace")

    def windows(self):
        """Every toplevel window, topmost first, with its rect on the X screen."""
        ox, oy = self.origin
        found = scene_graph_windows(self.scene_graph())
        for w in found:
            x, y, width, height = w["rect"]
            w["rect"] = (ox + x, oy + y, width, height)
        return found


# -------------------------------------------------------------------- desktop
class Desktop:
    """An X server of its own and the services asked for; input, screenshots and the
    programs' environment. Use as a context manager, or call start() and close()."""

    def __init__(self, *, window_manager=False, accessibility=False, compositor=False, screenshots=None, display=None):
        self.window_manager = window_manager
        self.accessibility = accessibility
        self.wants_compositor = compositor
        self.compositor = None  # a Compositor once the Wayland session runs
        self.wayland_announced = {}  # what the Wayland session tells its programs besides the rest
        self.screenshots = Path(screenshots) if screenshots else None
        self.shared = display is not None  # a display of someone else's: nothing of ours runs on it
        self.display = display
        self.size = SCREEN_SIZE
        self.services = []
        self.xsettingsd = None
        self.portal = []  # the settings portal's two services, while it runs
        self.ppi = None
        self.x = None
        self.scratch = None
        self.announced = {}  # what the services tell programs: the display, the bus, ...
        self._closed = False

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    # -- lifetime
    def start(self):
        atexit.register(self.close)
        terminate_cleanly_on_sigterm()
        self.scratch = Path(tempfile.mkdtemp(prefix="hb-desktop-"))
        try:
            if self.shared:
                self.announced["DISPLAY"] = self.display
                self.x = X(self.display)
                return
            self._start_x_server()
            if self.accessibility:
                self._start_accessibility_bus()
            if self.window_manager:
                self._start_window_manager()
            if self.wants_compositor:
                self._start_compositor()
        except BaseException:
            self.close()
            raise

    def _start_x_server(self):
        xvfb, number = _start_reporting(
            "Xvfb", [find_tool("Xvfb"), "-screen", "0", f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp",
                     "-noreset", "-displayfd"], "", "its display number", log_path=self.scratch / "xvfb.log")
        self.services.append(xvfb)
        self.display = ":" + number
        log(f"Xvfb on {self.display}")
        # Settings of the desktop's own (an empty configuration folder, so that a
        # developer's GTK settings change nothing), a runtime folder where the accessibility
        # bridge of each program puts its socket, and a UTF-8 locale for file names beyond ASCII.
        config, runtime = self.scratch / "config", self.scratch / "runtime"
        config.mkdir()
        runtime.mkdir(mode=0o700)
        self.announced.update(DISPLAY=self.display, XDG_CONFIG_HOME=str(config), XDG_RUNTIME_DIR=str(runtime),
                              LC_ALL="C.UTF-8", GSETTINGS_BACKEND="memory")
        self.x = X(self.display)

    def _start_accessibility_bus(self):
        config = self.scratch / "session-bus.conf"
        config.write_text(SESSION_BUS_CONFIG)
        bus, address = _start_reporting(
            "dbus-daemon", [find_tool("dbus-daemon"), f"--config-file={config}", "--nofork", "--nopidfile"],
            "--print-address=", "its address", env=self.program_env(), log_path=self.scratch / "dbus.log")
        self.services.append(bus)
        self.announced["DBUS_SESSION_BUS_ADDRESS"] = address
        # This process reads the accessibility tree too: it must find this session's bus.
        for k in [k for k in os.environ if k.startswith(("DBUS_", "AT_SPI"))]:
            del os.environ[k]
        os.environ.update(DBUS_SESSION_BUS_ADDRESS=address, DISPLAY=self.display,
                          XDG_RUNTIME_DIR=self.announced["XDG_RUNTIME_DIR"])
        if not os.access(AT_SPI_BUS_LAUNCHER, os.X_OK):
            raise HarnessError(f"{AT_SPI_BUS_LAUNCHER} is missing: install at-spi2-core")
        self.services.append(Service("at-spi-bus-launcher", [AT_SPI_BUS_LAUNCHER, "--launch-immediately"],
                                     env=self.program_env(), log_path=self.scratch / "at-spi.log"))
        # The launcher announces its bus on the root window once the bus runs.
        wait_for("the accessibility bus (AT_SPI_BUS on the root window)",
                 lambda: self.services_alive() and self.x.prop(self.x.root, "AT_SPI_BUS"))

    def _start_window_manager(self):
        self.services.append(Service("openbox", [find_tool("openbox"), "--config-file", str(OPENBOX_CONFIG),
                                                 "--sm-disable"], env=self.program_env(),
                                     log_path=self.scratch / "openbox.log"))
        wait_for("the window manager (_NET_SUPPORTING_WM_CHECK on the root window)",
                 lambda: self.services_alive() and self.x.prop(self.x.root, "_NET_SUPPORTING_WM_CHECK"))

    def _start_compositor(self):
        # Weston's output leaves a strip of the X screen free on the right and at the
        # bottom, where the pointer can leave weston's window (see below).
        size = (self.size[0] - 80, self.size[1] - 64)
        self.services.append(Service("weston", [
            find_tool("weston"), f"--config={WESTON_CONFIG}", "--backend=x11-backend.so", "--use-pixman",
            f"--socket={WAYLAND_SOCKET}", f"--width={size[0]}", f"--height={size[1]}", "--idle-time=0",
            # The debug extension is what lets weston-debug read the scene graph.
            "--debug"], env=self.program_env(), log_path=self.scratch / "weston.log"))
        self.wayland_announced = {"WAYLAND_DISPLAY": WAYLAND_SOCKET, "GSETTINGS_BACKEND": "keyfile"}
        compositor = Compositor(self.program_env(self.wayland_announced), (0, 0), size)
        # Weston listens once its socket is there, and its shell is ready for windows once
        # it has put up the background.
        socket = Path(self.announced["XDG_RUNTIME_DIR"]) / WAYLAND_SOCKET
        wait_for("the compositor's shell (a background in weston's scene graph)",
                 lambda: self.services_alive() and socket.is_socket()
                 and "background for output" in compositor.scene_graph(), timeout=20)
        window = wait_for("weston's window on the X screen", self._weston_window)
        origin = self.x.root.translate_coords(window, 0, 0)
        compositor.origin = (origin.x, origin.y)
        # Keys typed on the X screen reach the compositor wherever the pointer is; it hands
        # them to the Wayland window it has made active.
        self.x.d.set_input_focus(window, self.x.XC.RevertToParent, self.x.XC.CurrentTime)
        self.x.d.sync()
        # Weston takes the pointer as being over its window only once X says it entered
        # it; a window that was created under the pointer gets no such word, and until
        # the pointer leaves and comes back weston hands no clicks to its clients.
        self.compositor = compositor
        self.xdotool("mousemove", str(self.size[0] - 2), str(self.size[1] - 2),
                     "mousemove", str(compositor.origin[0] + size[0] // 2), str(compositor.origin[1] + size[1] // 2))
        log(f"weston on {self.display} as Wayland display {WAYLAND_SOCKET}")

    def _weston_window(self):
        for child in self.x.root.query_tree().children:
            wm_class = child.get_wm_class()
            if wm_class and wm_class[1] == "Weston Compositor" and \
                    child.get_attributes().map_state == self.x.XC.IsViewable:
                return child
        return None

    def services_alive(self):
        for s in self.services + ([self.xsettingsd] if self.xsettingsd else []) + self.portal:
            if not s.running():
                raise HarnessError(f"{s.name} ended ({s.ended()}); HB_KEEP_SCRATCH=1 keeps its output")
        return True

    def close(self):
        if self._closed:
            return
        self._closed = True
        if self.xsettingsd:
            self.xsettingsd.stop()
        self.stop_portal()
        for s in reversed(self.services):
            s.stop()
        if self.x is not None:
            try:
                self.x.close()
            except Exception:
                pass
        if self.scratch and not os.environ.get("HB_KEEP_SCRATCH"):
            shutil.rmtree(self.scratch, ignore_errors=True)

    def program_env(self, extra=None):
        """The environment of a program started on this desktop: the caller's, less what
        would lead it to another desktop, with what this desktop's services announce."""
        if self.shared:
            env = dict(os.environ)
        else:
            env = {k: v for k, v in os.environ.items() if not k.startswith(FOREIGN_VARIABLES)}
        env.update(self.announced)
        env.update(extra or {})
        return env

    def wayland_env(self, extra=None):
        """The environment of a program started in the desktop's Wayland session: as
        program_env(), with the compositor's socket and GSettings from the keyfile that
        holds the resolution, and no X display, so that GTK cannot fall back to X."""
        if self.compositor is None:
            raise HarnessError("this desktop runs no Wayland compositor: start it with compositor=True")
        env = self.program_env(self.wayland_announced)
        env.pop("DISPLAY", None)
        env.update(extra or {})
        return env

    def set_ppi(self, ppi):
        """Makes GTK programs started from now on read `ppi` pixels per inch: a new XSETTINGS
        daemon announces Xft/DPI = ppi * 1024, which GTK reads when it starts. A text
        scaling such as 1.15 gives a resolution that is no whole number (110.4), which
        XSETTINGS carries in 1024ths."""
        if ppi == self.ppi:
            return
        if self.shared:
            raise HarnessError("the resolution of a display of someone else's is not ours to change")
        if self.xsettingsd:
            self.xsettingsd.stop()
            self.xsettingsd = None
        xft_dpi = round(ppi * 1024)
        conf = self.scratch / f"xsettings-{xft_dpi}.conf"
        conf.write_text(f"Xft/DPI {xft_dpi}\n")
        self.xsettingsd = Service("xsettingsd", [find_tool("xsettingsd"), "-c", str(conf)], env=self.program_env(),
                                  log_path=self.scratch / "xsettingsd.log")
        wait_for(f"the XSETTINGS daemon to announce Xft/DPI {xft_dpi}",
                 lambda: self.services_alive() and self.x.xsettings_dpi() == xft_dpi)
        if self.compositor is not None:
            self._write_text_scaling(ppi)
        self.ppi = ppi

    def _write_text_scaling(self, ppi):
        """On Wayland GTK takes the resolution from GSettings: 96 pixels per inch times
        org.gnome.desktop.interface text-scaling-factor, here from the keyfile back-end's
        file in the desktop's configuration folder. Each supported resolution is a factor
        that a double holds exactly (150 is 1.5625)."""
        folder = Path(self.announced["XDG_CONFIG_HOME"]) / "glib-2.0" / "settings"
        folder.mkdir(parents=True, exist_ok=True)
        staged = folder / "keyfile.new"
        staged.write_text(f"[org/gnome/desktop/interface]\ntext-scaling-factor={ppi / 96!r}\n")
        staged.replace(folder / "keyfile")

    # -- the settings portal
    def start_portal(self, color_scheme):
        """Starts the settings portal on the desktop's session bus, as a GNOME session runs
        it: xdg-desktop-portal with its GTK implementation, which serves the colour scheme
        from GSettings, here a keyfile in a folder of the portal's own (programs keep their
        settings). Returns once the portal answers `color_scheme` (a key of
        COLOR_SCHEMES)."""
        if "DBUS_SESSION_BUS_ADDRESS" not in self.announced:
            raise HarnessError("this desktop runs no session bus: start it with accessibility=True")
        self.stop_portal()
        folder = self.scratch / "portal-config"
        self._write_color_scheme(folder, color_scheme)
        env = self.program_env({"XDG_CURRENT_DESKTOP": "GNOME", "GSETTINGS_BACKEND": "keyfile",
                                "XDG_CONFIG_HOME": str(folder),
                                # Not in the accessibility tree, where the suites count programs.
                                "NO_AT_BRIDGE": "1", "GTK_A11Y": "none"})
        # The portal finds its implementation by name on the bus, and the bus starts
        # nothing: the implementation must own its name first.
        self.portal.append(Service("xdg-desktop-portal-gtk", [PORTAL_GTK], env=env,
                                   log_path=self.scratch / "portal-gtk.log"))
        wait_for("the portal's GTK implementation on the session bus",
                 lambda: self.services_alive() and self._bus_name_owned("org.freedesktop.impl.portal.desktop.gtk"),
                 timeout=20)
        self.portal.append(Service("xdg-desktop-portal", [PORTAL, "--replace"], env=env,
                                   log_path=self.scratch / "portal.log"))
        self._wait_color_scheme(color_scheme)

    def start_held_portal(self, color_scheme):
        """Starts, in place of the real portal, one that takes every question and holds its
        answer, `color_scheme`, until told (held_portal.py): a portal slow to answer, as one
        being started by activation is. Returns it (HeldPortal)."""
        if "DBUS_SESSION_BUS_ADDRESS" not in self.announced:
            raise HarnessError("this desktop runs no session bus: start it with accessibility=True")
        self.stop_portal()
        log_path = self.scratch / "held-portal.log"
        log_path.write_text("")
        service = Service("held portal", ["/usr/bin/python3", str(HERE / "held_portal.py"),
                                          str(COLOR_SCHEMES[color_scheme])],
                          env=self.program_env(), log_path=log_path)
        self.portal.append(service)
        wait_for("the held portal on the session bus",
                 lambda: self.services_alive() and self._bus_name_owned("org.freedesktop.portal.Desktop"), timeout=20)
        return HeldPortal(service, log_path)

    def set_color_scheme(self, color_scheme):
        """Changes the desktop's light or dark preference, as the desktop's settings do, and
        returns once the portal answers the new one (it has told its programs by then)."""
        if not self.portal:
            raise HarnessError("no settings portal runs: start_portal() first")
        self._write_color_scheme(self.scratch / "portal-config", color_scheme)
        self._wait_color_scheme(color_scheme)

    def stop_portal(self):
        for s in reversed(self.portal):
            s.stop()
        self.portal = []

    def read_color_scheme(self):
        """What the portal answers for org.freedesktop.appearance color-scheme, or None when
        nothing answers."""
        r = self._gdbus("--dest", "org.freedesktop.portal.Desktop", "--object-path", "/org/freedesktop/portal/desktop",
                        "--method", "org.freedesktop.portal.Settings.Read", "org.freedesktop.appearance",
                        "color-scheme")
        found = re.fullmatch(r"\(<<uint32 (\d+)>>,\)\s*", r.stdout) if r.returncode == 0 else None
        return int(found.group(1)) if found else None

    def _wait_color_scheme(self, color_scheme):
        expected = COLOR_SCHEMES[color_scheme]
        wait_for(f"the settings portal to answer color-scheme {expected} ({color_scheme})",
                 lambda: self.services_alive() and self.read_color_scheme() == expected, timeout=20)

    @staticmethod
    def _write_color_scheme(folder, color_scheme):
        if color_scheme not in COLOR_SCHEMES:
            raise HarnessError(f"unknown colour scheme {color_scheme!r}: one of {sorted(COLOR_SCHEMES)}")
        folder = folder / "glib-2.0" / "settings"
        folder.mkdir(parents=True, exist_ok=True)
        # Written aside and renamed, as GSettings writes it: the portal watches the file.
        staged = folder / "keyfile.new"
        staged.write_text(f"[org/gnome/desktop/interface]\ncolor-scheme='{color_scheme}'\n")
        staged.replace(folder / "keyfile")

    def _bus_name_owned(self, name):
        r = self._gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                        "--method", "org.freedesktop.DBus.NameHasOwner", name)
        return r.returncode == 0 and r.stdout.strip() == "(true,)"

    def _gdbus(self, *args):
        try:
            return subprocess.run([find_tool("gdbus"), "call", "--session", *args], env=self.program_env(),
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired as e:
            raise HarnessError(f"gdbus call {' '.join(args)} did not finish within 30s") from e

    # -- input: real X events
    def xdotool(self, *args):
        try:
            r = subprocess.run([find_tool("xdotool"), *args], env=self.program_env(), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=15)
        except subprocess.TimeoutExpired as e:
            raise HarnessError(f"xdotool {' '.join(args)} did not finish within 15s") from e
        if r.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(args)} failed: {r.stdout.decode(errors='replace')}")
        return r.stdout.decode(errors="replace")

    def click(self, x, y):
        """A real left click at screen point (x, y)."""
        # The server handles the move and the click in order; --sync is not used because it
        # waits for ever when the pointer is already there.
        self.xdotool("mousemove", str(int(x)), str(int(y)), "click", "1")

    def double_click(self, x, y):
        self.xdotool("mousemove", str(int(x)), str(int(y)), "click", "--repeat", "2", "--delay", "80", "1")

    def drag(self, start, end):
        """Presses the left button at screen point `start`, moves to `end` and lets go."""
        (x0, y0), (x1, y1) = start, end
        # The pauses let the program enter its move or size loop before the pointer moves.
        self.xdotool("mousemove", str(int(x0)), str(int(y0)), "mousedown", "1", "sleep", "0.2",
                     "mousemove", str(int(x1)), str(int(y1)), "sleep", "0.2", "mouseup", "1")

    def key(self, *keys):
        """Real key presses to the window with the focus, e.g. key("space"), key("alt+F4")."""
        self.xdotool("key", "--clearmodifiers", "--delay", "30", *keys)

    def move_away(self):
        """Parks the pointer where no window is, so that nothing shows a hover highlight."""
        self.xdotool("mousemove", str(self.size[0] - 2), str(self.size[1] - 2))

    # -- the window manager
    def wm_close(self, wid):
        """Asks the window manager to close a window, as a taskbar or pager does
        (_NET_CLOSE_WINDOW; the window manager sends the window WM_DELETE_WINDOW)."""
        self._wmctrl("-i", "-c", hex(wid))

    def wm_maximize(self, wid, on=True):
        """Asks the window manager to maximise a window (or to restore it), as its title
        bar's maximise button does."""
        self._wmctrl("-i", "-r", hex(wid), "-b", ("add" if on else "remove") + ",maximized_vert,maximized_horz")

    def wmctrl_close_title(self, title):
        """The same request, for the window with this title, as a person types it."""
        self._wmctrl("-c", title)

    def _wmctrl(self, *args):
        r = subprocess.run([find_tool("wmctrl"), *args], env=self.program_env(), stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=15)
        if r.returncode != 0:
            raise HarnessError(f"wmctrl {' '.join(args)} failed: {r.stdout.decode(errors='replace')}")

    def close_box(self, window):
        """Screen point of the close box in the frame openbox draws around `window`: the
        last button at the right end of the title bar (openbox-rc.xml puts it there), as
        wide as the title bar is high less the frame's padding."""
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

    # -- the screen
    def pixels(self, rect=None):
        """The screen, or its part (x, y, width, height), as an RGB image (PIL)."""
        return grab(self.display, rect)

    def screenshot(self, name, rect=None):
        """Saves the screen, or its part (x, y, width, height), as a PNG named `name` in the
        screenshots folder; returns its path."""
        if self.screenshots is None:
            raise HarnessError("this desktop was given no folder for screenshots")
        self.screenshots.mkdir(parents=True, exist_ok=True)
        path = self.screenshots / name
        grab(self.display, rect).save(path)
        return path


def save_picture(image, path):
    """Saves an RGB image as PNG without losing a pixel, and small: with a palette when it
    has 256 colours or fewer (a window drawn in flat colours), else as it is."""
    from PIL import Image  # Debian's python3-pil
    colours = image.getcolors(256)
    if colours is not None:
        index = {colour: n for n, (_, colour) in enumerate(colours)}
        indexed = Image.new("P", image.size)
        indexed.putpalette([channel for _, colour in colours for channel in colour])
        indexed.putdata([index[pixel] for pixel in image.getdata()])
        image = indexed
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    image.save(path, optimize=True)
    return path


def grab(display, rect=None):
    """The screen of X display `display`, or its part (x, y, width, height), as an RGB
    image (PIL)."""
    from PIL import ImageGrab  # Debian's python3-pil
    box = None
    if rect is not None:
        x, y, w, h = rect
        box = (x, y, x + w, y + h)
    try:
        return ImageGrab.grab(bbox=box, xdisplay=display)
    except OSError as e:
        raise HarnessError(f"cannot read the screen of {display}: {e}") from e
