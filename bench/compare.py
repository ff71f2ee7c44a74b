#!/usr/bin/python3
"""Measures hellobutton.exe against the plain Win32 reference under Wine.

Static figures: file size; "code and data" (the stripped file without its
.rsrc section); section sizes; the DLLs each program imports, and whether they
are all system DLLs (present in the Wine prefix's system32).

Run-time figures, measured on the test desktop (tests/e2e/desktop.py) in one Wine
session, in interleaved pairs after warm-up rounds (bench/driver.py): start-up to
input-idle and peak working set, both read by benchlauncher.exe (bench/launcher)
inside Wine, one launch per start; then, in the same start, what a person feels, timed
here from real X input (XTEST) to the X events that answer it (XInput below): a click on
the button until the message's window maps, Return until it unmaps, and a click on the
close box until the program's process has ended.

Optionally adds the table of the native stored-description benchmark
(bench/description_bench, Google Benchmark JSON output).

Writes the Windows block of the markdown report and prints it. Targets are
reported, not asserted: the exit code is non-zero only when a measurement could
not be made.

Run with Debian's /usr/bin/python3, which sees python3-pefile, python3-xlib and python3-pil.
"""

import argparse
import datetime
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.dont_write_bytecode = True  # leave no cache files in the tree
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402  (the Windows suite's session: the test desktop, Wine prefix, wineserver, probe)
from driver import (KIB, MIB, BenchError, first_line, header, kib, load_average, log, machine_facts, met, ms,  # noqa: E402
                    order_note, ratio, run_launcher, run_pairs, runtime_table, target_row, write_block)

STRIP = "x86_64-w64-mingw32-strip"
# The C++ compiler the windows preset's toolchain file (cmake/mingw-w64-x86_64.cmake) names.
COMPILER = "x86_64-w64-mingw32-g++-win32"

# Targets for hellobutton.exe; reported against the measured figures, never asserted.
CODE_DATA_TARGET = 172 * KIB
CODE_DATA_STRETCH = 96 * KIB
FILE_TARGET = 512 * KIB
RATIO_TARGET = 1.10
# What a person feels (click to message, Return to message gone, close box to end).
INTERACTION_TARGET = 1.05
# The pause before each step of the interaction, so that the pointer's arrival and the
# focus change are not timed.
SETTLE_S = 0.1


# ------------------------------------------------------------- static figures
def pe_figures(exe, system_dlls):
    """Sizes and imports of one executable."""
    try:
        import pefile
    except ImportError as e:
        raise BenchError("python3-pefile is missing: apt-get install python3-pefile "
                         "(and run this with /usr/bin/python3)") from e
    exe = Path(exe)
    if not exe.is_file():
        raise BenchError(f"executable not found: {exe}")
    strip = shutil.which(STRIP)
    if not strip:
        raise BenchError(f"{STRIP} not found: apt-get install binutils-mingw-w64-x86-64")
    with tempfile.TemporaryDirectory(prefix="hb-bench-strip-") as tmp:
        stripped = Path(tmp) / exe.name
        r = subprocess.run([strip, "-o", str(stripped), str(exe)], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=60)
        if r.returncode != 0:
            raise BenchError(f"stripping {exe} failed: {r.stdout.decode(errors='replace')}")
        stripped_size = stripped.stat().st_size
        try:
            pe = pefile.PE(str(stripped), fast_load=True)
            pe.parse_data_directories(directories=[
                pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
                pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT"]])
        except pefile.PEFormatError as e:
            raise BenchError(f"{exe} is not a readable PE file: {e}") from e
        sections = {}
        for s in pe.sections:
            name = s.Name.rstrip(b"\0").decode(errors="replace")
            sections[name] = sections.get(name, 0) + s.SizeOfRawData
        imports = []
        for attr in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
            for entry in getattr(pe, attr, []):
                imports.append(entry.dll.decode(errors="replace"))
        pe.close()
    rsrc = sections.get(".rsrc", 0)
    foreign = [d for d in imports if d.lower() not in system_dlls]
    return {
        "file_size": exe.stat().st_size,
        "stripped_size": stripped_size,
        "rsrc": rsrc,
        "code_data": stripped_size - rsrc,
        "sections": sections,
        "imports": imports,
        "non_system_imports": foreign,
    }


def system_dll_names(prefix_path):
    """Names (lower case) of the DLLs a Windows system provides, as the prefix's
    system32 lists them."""
    system32 = Path(prefix_path) / "drive_c" / "windows" / "system32"
    if not system32.is_dir():
        raise BenchError(f"{system32} is missing: the Wine prefix was not created")
    return {p.name.lower() for p in system32.iterdir() if p.suffix.lower() == ".dll"}


# ------------------------------------------------------------ run-time figures
def windows_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class XInput:
    """Real input through XTEST and the X events that answer it, on a connection of its own
    to the test desktop; each step is timed here (time.monotonic) from just before its input
    is sent until this connection receives the event that ends it. Under Wine with its
    windows unmanaged (the test desktop's settings), each top-level window of a program is
    a child of the root that carries the process id of its Wine process (_NET_WM_PID)."""

    def __init__(self, display):
        from Xlib import XK, X, display as xdisplay  # Debian's python3-xlib
        from Xlib.ext import xtest
        self.X, self.xtest = X, xtest
        self.d = xdisplay.Display(display)
        if not self.d.query_extension("XTEST").present:
            raise BenchError(f"the X server {display} has no XTEST extension")
        self.root = self.d.screen().root
        self.net_wm_pid = self.d.intern_atom("_NET_WM_PID")
        self.return_key = self.d.keysym_to_keycode(XK.string_to_keysym("Return"))
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()

    def close(self):
        self.d.close()

    def pid_of(self, window):
        try:
            p = window.get_full_property(self.net_wm_pid, self.X.AnyPropertyType)
        except Exception:  # the window has gone
            return None
        return p.value[0] if p is not None and len(p.value) == 1 else None

    def idle(self, seconds):
        """Lets `seconds` pass, reading and dropping the events that come."""
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            select.select([self.d], [], [], left)
            while self.d.pending_events():
                self.d.next_event()

    def wait(self, match, what, timeout):
        """Reads events until match(event, time received) gives something other than None,
        and returns that."""
        deadline = time.monotonic() + timeout
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                found = match(e, time.monotonic())
                if found is not None:
                    return found
            left = deadline - time.monotonic()
            if left <= 0:
                raise BenchError(f"{what} did not happen within {timeout:.0f}s")
            select.select([self.d], [], [], min(left, 0.05))

    def move(self, x, y):
        self.xtest.fake_input(self.d, self.X.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def toplevel_under_pointer(self):
        return self.root.query_pointer().child

    def click(self):
        """A left click where the pointer is; returns the time just before it was sent."""
        at = time.monotonic()
        self.xtest.fake_input(self.d, self.X.ButtonPress, 1)
        self.xtest.fake_input(self.d, self.X.ButtonRelease, 1)
        self.d.flush()
        return at

    def key_return(self):
        at = time.monotonic()
        self.xtest.fake_input(self.d, self.X.KeyPress, self.return_key)
        self.xtest.fake_input(self.d, self.X.KeyRelease, self.return_key)
        self.d.flush()
        return at

    def focus_window(self):
        """The top-level window that holds the input focus, or None."""
        w = self.d.get_input_focus().focus
        while not isinstance(w, int):  # None and PointerRoot come as numbers
            try:
                parent = w.query_tree().parent
            except Exception:
                return None
            if isinstance(parent, int) or parent.id == self.root.id:
                return w.id
            w = parent
        return None

    def focus_pid(self):
        """The _NET_WM_PID of the top-level window that holds the input focus, or None."""
        w = self.focus_window()
        return None if w is None else self.pid_of(self.d.create_resource_object("window", w))


# Where each program's close box is, by its window's rectangle: the probe finds it by asking
# the window thousands of times (WM_NCHITTEST), too slow to do for every start.
_close_boxes = {}


def interact(session, x, exe, ready, timeout_s):
    """Acts on a program that benchlauncher holds (`ready` is its first line) as a person
    would: a click on the button, Return to dismiss the message, a click on the close box.
    Returns the three times in milliseconds."""
    main = next((w for w in session.windows(ready["pid"]) if w["hwnd"] == ready["hwnd"]), None)
    if main is None:
        raise BenchError(f"the window {ready['hwnd']} of the program is not shown")
    button = next((c for c in main["children"] if c["class"].lower() == "button"), None)
    if button is None:
        raise BenchError("the program's window has no button")
    where = (exe.name, tuple(main["rect"]))
    if where not in _close_boxes:
        _close_boxes[where] = session.closebox(ready["hwnd"])
    close = _close_boxes[where]
    left, top, right, bottom = button["rect"]
    x.move((left + right) // 2, (top + bottom) // 2)
    x.idle(SETTLE_S)
    toplevel = x.toplevel_under_pointer()
    unix_pid = x.pid_of(toplevel) if toplevel else None
    if unix_pid is None:
        raise BenchError("the window under the button's centre carries no _NET_WM_PID")
    ended = os.pidfd_open(unix_pid)
    try:
        clicked = x.click()

        def message_mapped(e, at):
            if e.type == x.X.MapNotify and e.window.id != toplevel.id and x.pid_of(e.window) == unix_pid:
                return e.window, at
            return None

        message, mapped = x.wait(message_mapped, "the message's window to map after the click", timeout_s)
        x.idle(SETTLE_S)
        deadline = time.monotonic() + timeout_s
        # The key goes to the X window with the focus, and Wine passes it on to the window its
        # server holds active: the message, once shown. Wine normally gives the X focus to the
        # message's window; a run once saw it elsewhere for good, so the wait accepts any
        # window of the program, and the figures say where the focus was.
        while (holder := x.focus_pid()) != unix_pid:
            if time.monotonic() > deadline:
                raise BenchError(f"the program did not hold the input focus within {timeout_s:.0f}s "
                                 f"(the focus is on a window of process {holder})")
            x.idle(0.005)
        on_message = x.focus_window() == message.id
        pressed = x.key_return()
        unmapped = x.wait(lambda e, at: at if e.type == x.X.UnmapNotify and e.window.id == message.id else None,
                          "the message's window to unmap after Return", timeout_s)
        x.idle(SETTLE_S)
        x.move(*close)
        x.idle(SETTLE_S)
        closed = x.click()
        if not select.select([ended], [], [], timeout_s)[0]:
            raise BenchError(f"the program did not end within {timeout_s:.0f}s of the click on its close box")
        gone = time.monotonic()
    finally:
        os.close(ended)
    x.idle(0)
    return {"click_to_map_ms": (mapped - clicked) * 1000, "return_to_unmap_ms": (unmapped - pressed) * 1000,
            "close_to_exit_ms": (gone - closed) * 1000, "focus_on_message": on_message}


def launch_once(session, x, launcher, exe, timeout_s):
    """One start of exe through benchlauncher, which measures the start and holds the
    program while interact() clicks, dismisses and closes it: returns its figures."""
    args = [harness.WINE, str(launcher), "--timeout-ms", str(int(timeout_s * 1000)), "--hold", windows_path(exe)]
    result = run_launcher(args, exe, session.prefix.env(), timeout_s * 3 + 10,
                          during=lambda ready: interact(session, x, exe, ready, timeout_s))
    if result.get("window_title") != harness.WINDOW_TITLE:
        raise BenchError(f"{exe.name} showed window {result.get('window_title')!r}, "
                         f"expected {harness.WINDOW_TITLE!r}")
    left = session.windows()
    if left:
        raise BenchError(f"windows still shown after {exe.name} ended: {left}")
    return result


MEASURES = [
    ("startup_ms", "start-up to input-idle", ms, "spread"),
    ("peak_working_set", "peak working set", lambda v: f"{v / MIB:.2f} MiB ({int(v):,} B)", "range"),
    ("click_to_map_ms", "click on the button to the message's window mapped", ms, "spread"),
    ("return_to_unmap_ms", "Return to the message's window unmapped", ms, "spread"),
    ("close_to_exit_ms", "click on the close box to the process's end", ms, "spread"),
]


# ----------------------------------------------------------------- report
def static_table(a_name, a, b_name, b):
    rows = [f"| | {a_name} | {b_name} | {a_name} / {b_name} |", "|---|---:|---:|---:|"]
    for label, key in (("file size", "file_size"), ("stripped file", "stripped_size"),
                       ("code and data (stripped, without .rsrc)", "code_data"),
                       ("resources (`.rsrc`)", "rsrc")):
        rows.append(f"| {label} | {kib(a[key])} ({a[key]:,} B) | {kib(b[key])} ({b[key]:,} B) "
                    f"| {ratio(a[key], b[key])} |")
    names = sorted(set(a["sections"]) | set(b["sections"]), key=lambda s: (-max(a["sections"].get(s, 0),
                                                                              b["sections"].get(s, 0)), s))
    for s in names:
        rows.append(f"| section `{s}` (raw) | {kib(a['sections'].get(s, 0))} | {kib(b['sections'].get(s, 0))} | |")
    rows.append(f"| imported DLLs | {', '.join(a['imports'])} | {', '.join(b['imports'])} | |")
    return rows


def targets_table(a, stats):
    (a_t, b_t), (a_m, b_m) = stats["startup_ms"], stats["peak_working_set"]
    foreign = a["non_system_imports"]
    return ["| target for hellobutton.exe | measured | met |", "|---|---:|:---:|",
            f"| self-contained: imports only system DLLs | "
            f"{'only system DLLs' if not foreign else 'also ' + ', '.join(foreign)} | {met(not foreign)} |",
            f"| code and data at most 172 KiB | {kib(a['code_data'])} | {met(a['code_data'] <= CODE_DATA_TARGET)} |",
            f"| stretch: code and data at most 96 KiB | {kib(a['code_data'])} "
            f"| {met(a['code_data'] <= CODE_DATA_STRETCH)} |",
            f"| whole file at most 512 KiB | {kib(a['file_size'])} | {met(a['file_size'] <= FILE_TARGET)} |",
            target_row("start-up", a_t["median"] / b_t["median"], RATIO_TARGET),
            target_row("peak working set", a_m["median"] / b_m["median"], RATIO_TARGET)] + [
            target_row(label, stats[key][0]["median"] / stats[key][1]["median"], INTERACTION_TARGET)
            for key, label in INTERACTION_TARGETS]


INTERACTION_TARGETS = (("click_to_map_ms", "click to message"), ("return_to_unmap_ms", "Return to message gone"),
                       ("close_to_exit_ms", "close box to process end"))


def si_time(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def description_tables(path):
    """The description benchmark's JSON as a markdown table: per button cost by size."""
    try:
        data = json.loads(Path(path).read_text())
    except (OSError, ValueError) as e:
        raise BenchError(f"cannot read the description benchmark's results {path}: {e}") from e
    rows_by = {}   # (benchmark, buttons) -> {per_button, time}
    fits = {}      # benchmark -> "BigO" text
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            raise BenchError(f"description benchmark {b.get('name')} failed: {b.get('error_message')}")
        run = b.get("run_name", b["name"])
        family = run.split("/")[0]
        agg = b.get("aggregate_name")
        if agg == "BigO":
            fits[family] = f"O({b.get('big_o', '?')})" + fits.get(family, "")
            continue
        if agg == "RMS":
            fits[family] = fits.get(family, "") + f", RMS error {b.get('rms', 0):.0%}"
            continue
        if b.get("run_type") == "aggregate" and agg != "median":
            continue
        if "buttons" not in b:
            continue
        key = (family, int(b["buttons"]))
        rows_by[key] = {"per_button": b["per_button"], "time": b["real_time"], "unit": b.get("time_unit", "ns"),
                        "bytes": b.get("bytes", 0)}
    families = [f for f in ("Read", "ReadApply", "Apply", "Free") if any(k[0] == f for k in rows_by)]
    sizes = sorted({k[1] for k in rows_by})
    unit_s = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    head = "| buttons | description | " + " | ".join(
        f"{f}: per form | {f}: per button" for f in families) + " |"
    rows = [head, "|---:|---:|" + "---:|---:|" * len(families)]
    for n in sizes:
        cells = [f"{n:,}", kib(rows_by.get((families[0], n), {}).get("bytes", 0))]
        for f in families:
            r = rows_by.get((f, n))
            if r is None:
                cells += ["", ""]
                continue
            cells += [si_time(r["time"] * unit_s.get(r["unit"], 1e-9)), si_time(r["per_button"])]
        rows.append("| " + " | ".join(cells) + " |")
    growth = []
    small, large = (100, 10000) if 100 in sizes and 10000 in sizes else (sizes[0], sizes[-1])
    for f in families:
        a, b = rows_by.get((f, small)), rows_by.get((f, large))
        if a and b:
            g = b["per_button"] / a["per_button"]
            fit = fits.get(f, "")
            growth.append(f"| {f} | {g:.2f}x | {'flat' if g <= 2.0 else '**grows**'} | {fit} |")
    grows = ["| step | per button at "
             f"{large:,} / at {small:,} | reading | fitted complexity (Google Benchmark) |",
             "|---|---:|---|---|"] + growth
    return rows, grows, data.get("context", {})


def render(facts, when, a_name, a, b_name, b, pairs, warmup, runtime, description, runs=None):
    out = header(f"Benchmark: {a_name} against the plain Win32 reference", facts, when,
                 f"Wine: {facts['wine']}; cross compiler: {facts['compiler']}")
    out += ["Produced by `bench/run_bench.sh`; targets are reported here, never asserted.", "",
            "## Executables", "",
            "Both files are linked stripped, as a user receives them. Code and data: the file after "
            "`x86_64-w64-mingw32-strip`, less the raw size of its `.rsrc` section, the resources: the same "
            "icon group `MAINICON` and the same manifest (`resources/hellobutton.manifest`) in both, and the "
            "program's stored description. Section sizes are raw (file) sizes of the stripped file.", ""]
    out += static_table(a_name, a, b_name, b)
    if runtime:
        rows, stats = runtime
        out += ["", "## Start-up, memory and interaction under Wine", "",
                f"{order_note(a_name, b_name, pairs, warmup)}, in one Wine prefix with a running wineserver on "
                "the test desktop's private Xvfb (96 PPI). Start-up: from just before `CreateProcessW` to the "
                "return of `WaitForInputIdle` (QueryPerformanceCounter). Peak working set: `GetProcessMemoryInfo` once the program is "
                "input-idle, before anything is clicked.", "",
                "Then, in the same start, what a person feels, with real input (XTEST) from a connection of "
                "the benchmark's own to the X server, each step timed there (`time.monotonic`) from just "
                "before its input is sent until the X event that ends it arrives; Wine's windows are "
                "unmanaged on this desktop, so each top-level window is an X window of its own:", "",
                "- **click to message**: a left click on the button's centre until the message's window "
                "(a new top-level window of the same Wine process, by `_NET_WM_PID`) reports `MapNotify`;",
                "- **Return to message gone**: once the message holds the input focus, Return until its "
                "window reports `UnmapNotify`;",
                "- **close box to end**: a left click on the main window's close box (Wine draws it; the "
                "click becomes `WM_CLOSE` as it does for a person and for the end-to-end tests) until the "
                "Wine process has ended (`pidfd_open` on the window's `_NET_WM_PID`); every start had to "
                "end with exit code 0.", "",
                f"Before each step the pointer is in place and {SETTLE_S * 1000:.0f} ms have passed, so "
                "that the pointer's arrival and the change of focus are not timed. Absolute times depend on "
                "the machine, its load and Wine; compare the ratios. The targets for these three are 1.05x "
                "of the reference; like every target here they are reported, never asserted.", ""]
        out += rows
        if runs:
            held = {name: sum(1 for r in rs if r.get("focus_on_message")) for name, rs in runs.items()}
            out += ["", "The message's own window held the X input focus when Return was pressed in "
                    + " and ".join(f"{held[n]} of {len(runs[n])} starts of {n}" for n in (a_name, b_name))
                    + ("." if all(held[n] == len(runs[n]) for n in runs) else
                       " (in the others it was on another window of the program, and Wine passed the key "
                       "on to the message, which its server held active).")]
        out += ["", "## Targets", ""]
        out += targets_table(a, stats)
    if description:
        rows, grows, ctx = description
        out += ["", "## Stored-description reader (native build, Google Benchmark)", "",
                "A form class with one published field per button (Button1..ButtonN), each button with "
                "the real Button1's properties (position, size, caption, OnClick, TabOrder). Read: "
                "`ReadDescription` alone. ReadApply: read, then `ApplyDescription` into a new form. Apply: "
                "`ApplyDescription` alone from a tree read beforehand. Free: freeing the built form. "
                "Only the step named is timed; figures are medians of the repetitions.", ""]
        out += rows
        out += ["", "Whether the cost per button stays flat as the form grows (flat: at most 2x):", ""]
        out += grows
        if ctx.get("library_build_type") == "debug":
            out += ["", "Debian's libbenchmark reports itself built as debug; that affects the harness's own "
                        "overhead, not the code measured."]
    return "\n".join(out) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--hellobutton", required=True, type=Path, help="hellobutton.exe")
    ap.add_argument("--reference", required=True, type=Path, help="reference.exe")
    ap.add_argument("--launcher", required=True, type=Path, help="benchlauncher.exe")
    ap.add_argument("--probe", required=True, type=Path, help="e2eprobe.exe (the harness's window probe)")
    ap.add_argument("--prefix", required=True, type=Path, help="Wine prefix of this benchmark's own")
    ap.add_argument("--pairs", type=int, default=15)
    ap.add_argument("--warmup", type=int, default=2)
    ap.add_argument("--timeout", type=float, default=20.0, help="seconds one start may take")
    ap.add_argument("--description-json", type=Path, help="Google Benchmark JSON of description_bench")
    ap.add_argument("--out", type=Path, default=REPO / "bench" / "results.md")
    ap.add_argument("--raw-json", type=Path, help="also write every measurement here as JSON")
    args = ap.parse_args(argv)
    if args.pairs < 9:
        ap.error("--pairs must be at least 9")
    if args.warmup < 0:
        ap.error("--warmup must not be negative")
    for label in ("hellobutton", "reference", "launcher", "probe"):
        if not getattr(args, label).is_file():
            print(f"error: {label} not found: {getattr(args, label)}", file=sys.stderr)
            return 1

    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    facts = dict(machine_facts(), wine=first_line([harness.WINE, "--version"]),
                 compiler=first_line([COMPILER, "--version"]))
    a_name, b_name = args.hellobutton.name, args.reference.name
    try:
        description = description_tables(args.description_json) if args.description_json else None
        session = harness.Session(probe_exe=args.probe, prefix=args.prefix)
        with session:
            system = system_dll_names(args.prefix)
            a = pe_figures(args.hellobutton, system)
            b = pe_figures(args.reference, system)
            log(f"measuring {args.pairs} pairs after {args.warmup} warm-up round(s)")
            x = XInput(session.display)
            try:
                runs = run_pairs(lambda exe: launch_once(session, x, args.launcher, exe, args.timeout),
                                 {a_name: args.hellobutton, b_name: args.reference}, args.pairs, args.warmup)
            finally:
                x.close()
        runtime = runtime_table(a_name, runs[a_name], b_name, runs[b_name], MEASURES)
        facts["load_end"] = load_average()
    except (BenchError, harness.HarnessError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    report = render(facts, when, a_name, a, b_name, b, args.pairs, args.warmup, runtime, description, runs)
    write_block(args.out, "windows", report)
    if args.raw_json:
        raw = {"date": when, "machine": facts, "static": {a_name: a, b_name: b}, "runs": runs}
        args.raw_json.write_text(json.dumps(raw, indent=1) + "\n")
    print(report)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
