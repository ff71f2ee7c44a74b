#!/usr/bin/python3
"""Measures the Linux hellobutton (GTK 3 back-end) against the plain GTK reference.

Static figures: file size; "code and data" (the stripped file without its
resource bundle, the .gresource section); section sizes; the shared libraries
each program needs; and what hellobutton's code and data consist of, by origin
(toolkit core, GTK back-end, the program, standard-library templates, run-time
start files, linker-made tables), from the link map the build writes when
configured with -DHB_LINK_MAP=ON. The map is GNU ld's own text, which no Debian
Python library reads: parse_map() reads the lines the breakdown needs.

Run-time figures, measured on the test desktop (tests/e2e/desktop.py: Xvfb,
openbox as window manager and xsettingsd giving the resolution), in interleaved
pairs after warm-up rounds (bench/driver.py): start-up until the window is
mapped, drawn and answering, and peak resident memory (VmHWM) once the window
is shown and idle; then what a person feels, with real input (XTEST): a click on
the button until the message is on screen and drawn, Return until it is gone, and
the close request until the process has ended. All are read by gtk_launcher
(bench/gtk_launcher), one launch per start.

Other builds of the same program (--variant LABEL=PATH, e.g. built with other
optimisation flags) take part in the same rounds, and a table compares each
build's code and data, start-up and memory against the reference.

Writes the Linux block of the markdown report and prints it. Targets are
reported, not asserted: the exit code is non-zero only when a measurement could
not be made.

Run with Debian's /usr/bin/python3, which sees python3-pyelftools, python3-xlib and python3-pil.
"""

import argparse
import bisect
import datetime
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from elftools.elf.constants import SH_FLAGS  # Debian's python3-pyelftools
from elftools.elf.elffile import ELFFile

REPO = Path(__file__).resolve().parents[1]
sys.dont_write_bytecode = True  # leave no cache files in the tree
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import desktop  # noqa: E402  (the test desktop)
from driver import (KIB, BenchError, first_line, header, kib, load_average, log, machine_facts, met, ms,  # noqa: E402
                    order_note, ratio, run_launcher, run_pairs, runtime_table, summary, target_row, write_block)
from waiting import HarnessError  # noqa: E402

RATIO_TARGET = 1.10
# What a person feels (click to message, Return to message gone, close to end).
INTERACTION_TARGET = 1.05
INTERACTION_TARGETS = (("click_to_message_ms", "click to message drawn"),
                       ("return_to_unmap_ms", "Return to message gone"),
                       ("close_to_exit_ms", "close request to process end"))
# The pause before each step of the interaction (gtk_launcher's --settle-ms).
SETTLE_MS = 100
CODE_DATA_TARGET = 96 * KIB
WINDOW_TITLE = "Form1"


def scale(value, ppi):
    """A 120-PPI design value at ppi, rounded to nearest with halves to even."""
    q, r = divmod(value * ppi, 120)
    return q + 1 if 2 * r > 120 or (2 * r == 120 and q % 2) else q


# ------------------------------------------------------------- static figures
def elf_figures(exe):
    """Sizes and needed libraries of one executable."""
    exe = Path(exe)
    if not exe.is_file():
        raise BenchError(f"executable not found: {exe}")
    with tempfile.TemporaryDirectory(prefix="hb-bench-strip-") as tmp:
        stripped = Path(tmp) / exe.name
        r = subprocess.run(["strip", "-o", str(stripped), str(exe)], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=60)
        if r.returncode != 0:
            raise BenchError(f"stripping {exe} failed: {r.stdout.decode(errors='replace')}")
        stripped_size = stripped.stat().st_size
        with open(stripped, "rb") as f:
            # {name: (size, allocated, occupies file)}
            sections = {s.name: (s["sh_size"], bool(s["sh_flags"] & SH_FLAGS.SHF_ALLOC), s["sh_type"] != "SHT_NOBITS")
                        for s in ELFFile(f).iter_sections() if s.name}
    with open(exe, "rb") as f:
        dynamic = ELFFile(f).get_section_by_name(".dynamic")
        needed = [tag.needed for tag in dynamic.iter_tags("DT_NEEDED")] if dynamic else []
    resources = sum(size for name, (size, _, in_file) in sections.items()
                    if name.startswith(".gresource") and in_file)
    return {
        "file_size": exe.stat().st_size,
        "stripped_size": stripped_size,
        "resources": resources,
        "code_data": stripped_size - resources,
        "sections": {name: size for name, (size, alloc, in_file) in sections.items() if alloc},
        "nobits": [name for name, (_, alloc, in_file) in sections.items() if alloc and not in_file],
        "needed": needed,
    }


# -------------------------------------------- what the executable consists of
# Where an input file of the link comes from, by the path the link map gives.
ORIGINS = (
    ("toolkit/core", re.compile(r"libtoolkit_core\.a\(")),
    # The back-end is linked as object files, not from an archive.
    ("toolkit/gtk", re.compile(r"libtoolkit_gtk\.a\(|toolkit_gtk\.dir/")),
    ("program (entry/, mainwindow/)", re.compile(r"libhellobutton_program\.a\(|entry/main\.cpp\.o$")),
    ("resource bundle's registration code", re.compile(r"resources\.c\.o$")),
    ("C run-time start files (crt*.o, libc_nonshared)",
     re.compile(r"/(S?crt1|crti|crtn|crtbeginS|crtendS|crtbegin|crtend)\.o$|libc_nonshared\.a|libgcc")),
)
STD_TEMPLATES = "C++ standard library, instantiated from its headers"
LINKER = "dynamic linking tables and headers (made by the linker)"
PADDING = "alignment padding"
RESOURCES = "embedded resources (.gresource: stored description, icon PNGs)"

# A mangled name in namespace std or __gnu_cxx: a function, or a vtable, typeinfo or
# guard variable of a class there.
_STD_NAME = re.compile(r"^_Z(?:T[VIS]|GV)?N?[rVKO]*(?:St|S[absiod]|9__gnu_cxx)")

# Output sections by kind, as columns of the breakdown.
KINDS = (
    ("code", re.compile(r"^\.(text|init|fini|plt|plt\.got|plt\.sec)$")),
    ("read-only data", re.compile(r"^\.(rodata|data\.rel\.ro)$")),
    ("unwind and exception tables", re.compile(r"^\.(eh_frame|eh_frame_hdr|gcc_except_table)$")),
    ("data", re.compile(r"^\.(data|init_array|fini_array|got|got\.plt|tm_clone_table)$")),
    ("zeroed data (.bss, not in the file)", re.compile(r"^\.bss$")),
    ("symbols, relocations, headers", re.compile(r"^\.(interp|note\..*|gnu\.hash|hash|dynsym|dynstr|gnu\.version.*|"
                                                  r"rela?\..*|dynamic)$")),
)

OTHER_KIND = KINDS[-1][0]


# Sections the linker makes itself; the map files them under its first input file.
_LINKER_MADE = re.compile(r"^\.(dynsym|dynstr|gnu\.hash|hash|gnu\.version.*|rela?\..*|plt|plt\.got|plt\.sec|"
                          r"eh_frame_hdr|dynamic|got|got\.plt|interp|note\.gnu\.build-id)$")


def origin_of(path, section):
    if path is None or _LINKER_MADE.match(section):
        return LINKER
    for name, pattern in ORIGINS:
        if pattern.search(path):
            if name.startswith(("toolkit", "program")):
                # Templates and inline functions each sit in their own section named after
                # the function; the standard library's are counted on their own.
                symbol = section.split(".")[-1] if "._Z" in section else ""
                if symbol and _STD_NAME.match(symbol):
                    return STD_TEMPLATES
            return name
    return f"other ({Path(path).name})"


def parse_map(text):
    """[(output section, input section, address, size, file or None)] of the link map's
    memory map."""
    start = text.find("Linker script and memory map")
    if start < 0:
        raise BenchError("the link map has no memory map")
    lines = text[start:].splitlines()
    entries = []
    output = None
    pending = None  # an input section's name whose figures are on the next line
    head = re.compile(r"^(\S+)(?:\s+0x[0-9a-f]+\s+0x[0-9a-f]+.*)?$")
    figures = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)(?:\s+(.+?))?\s*$")
    for line in lines:
        if not line.strip():
            pending = None
            continue
        if not line.startswith(" "):
            m = head.match(line)
            output = m.group(1) if m else None
            pending = None
            continue
        if output is None:
            continue
        stripped = line.strip()
        if stripped.startswith("*fill*"):
            m = re.match(r"\*fill\*\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", stripped)
            if m:
                entries.append((output, "*fill*", 0, int(m.group(1), 16), "*fill*"))
            continue
        if stripped.startswith("*(") or stripped.startswith("*") or "(size before relaxing)" in stripped:
            pending = None
            continue
        if line.startswith(" .") or line.startswith(" COMMON"):
            parts = stripped.split(None, 3)
            if len(parts) >= 3 and parts[1].startswith("0x") and parts[2].startswith("0x"):
                entries.append((output, parts[0], int(parts[1], 16), int(parts[2], 16),
                                parts[3] if len(parts) > 3 else None))
                pending = None
            elif len(parts) == 1:
                pending = parts[0]
            continue
        if pending is not None:
            m = figures.match(line)
            if m:
                entries.append((output, pending, int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
            pending = None
    return entries


class StdSymbols:
    """The standard library's symbols in an executable that still has its symbol table:
    where they are and how large."""

    def __init__(self, exe):
        sizes = {}
        with open(exe, "rb") as f:
            symtab = ELFFile(f).get_section_by_name(".symtab")
            if symtab is None:
                raise BenchError(f"{exe} has no symbol table: the breakdown needs the unstripped build")
            for sym in symtab.iter_symbols():
                if sym["st_shndx"] != "SHN_UNDEF" and _STD_NAME.match(sym.name):
                    # Aliases share an address.
                    sizes[sym["st_value"]] = max(sym["st_size"], sizes.get(sym["st_value"], 0))
        self.addresses = sorted(sizes)
        self.sizes = sizes

    def bytes_in(self, start, size):
        first = bisect.bisect_left(self.addresses, start)
        last = bisect.bisect_left(self.addresses, start + size)
        return sum(min(self.sizes[a], start + size - a) for a in self.addresses[first:last])


def breakdown(map_path, exe, sections):
    """What the executable's allocated sections consist of, by origin and kind, from the
    link map the same link wrote."""
    try:
        entries = parse_map(Path(map_path).read_text(errors="replace"))
    except OSError as e:
        raise BenchError(f"cannot read the link map {map_path} ({e.strerror}): configure the build with "
                         "-DHB_LINK_MAP=ON") from e
    table = {}   # origin -> kind -> bytes
    per_file = {}  # "origin: object file" -> bytes in the file, for the toolkit and the program
    kinds = [k for k, _ in KINDS]
    counted = {}  # output section -> bytes the map accounts for
    std_symbols = StdSymbols(exe)
    for output, section, address, size, path in entries:
        if size == 0 or output not in sections:
            continue
        if output.startswith(".gresource"):
            origin, kind = RESOURCES, "read-only data"
        else:
            kind = next((k for k, p in KINDS if p.match(output)), OTHER_KIND)
            if path == "*fill*":
                origin = PADDING
            else:
                origin = origin_of(path, section)
        counted[output] = counted.get(output, 0) + size
        if origin.startswith(("toolkit", "program")) and not kind.startswith("zeroed"):
            # The compiler's own copies of standard-library functions (clones, cold parts)
            # share the object's section; their symbols tell them apart.
            std = std_symbols.bytes_in(address, size)
            if std:
                table.setdefault(STD_TEMPLATES, {}).setdefault(kind, 0)
                table[STD_TEMPLATES][kind] += std
                size -= std
            member = re.search(r"\(([^)]+)\)$", path or "")
            key = f"{origin.split(' ')[0]}: {Path(member.group(1) if member else path).name}"
            per_file[key] = per_file.get(key, 0) + size
        table.setdefault(origin, {}).setdefault(kind, 0)
        table[origin][kind] += size
    # What the map lists per input file before the linker merged it (strings, unwind
    # entries) can differ a little from the final section; the difference is shown apart.
    adjust = {}
    for output, size in sections.items():
        if output.startswith(".gresource"):
            continue
        kind = next((k for k, p in KINDS if p.match(output)), OTHER_KIND)
        diff = size - counted.get(output, 0)
        if kind == KINDS[-1][0]:
            # The linker makes these tables itself; the map lists few of their bytes.
            table.setdefault(LINKER, {}).setdefault(kind, 0)
            table[LINKER][kind] += diff
        elif diff:
            adjust[kind] = adjust.get(kind, 0) + diff
    if adjust:
        table["merged by the linker (strings, unwind entries)"] = adjust
    return {"table": table, "kinds": kinds, "per_file": per_file}


# ------------------------------------------------------------ run-time figures
def launch_once(d, launcher, exe, timeout_s, idle_ms, errlog):
    """One start of exe through gtk_launcher: returns its figures."""
    # The button's centre in the client area, as the layout places it at this resolution.
    click = (scale(110, d.ppi) + scale(94, d.ppi) // 2, scale(93, d.ppi) + scale(31, d.ppi) // 2)
    args = [str(Path(launcher).resolve()), "--timeout-ms", str(int(timeout_s * 1000)), "--idle-ms", str(idle_ms),
            "--settle-ms", str(SETTLE_MS), "--title", WINDOW_TITLE, "--click", str(click[0]), str(click[1]),
            str(Path(exe).resolve())]
    # No accessibility bridge, which would talk to another process whose timing is not the programs'.
    env = d.program_env({"GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
    result = run_launcher(args, exe, env, timeout_s * 2 + idle_ms / 1000 + 10, stderr=errlog)
    want = (scale(320, d.ppi), scale(240, d.ppi))
    if (result["width"], result["height"]) != want:
        raise BenchError(f"{exe.name} showed a {result['width']}x{result['height']} window, expected "
                         f"{want[0]}x{want[1]} at {d.ppi} PPI")
    return result


def mib(kib_value):
    return f"{kib_value / KIB:.2f} MiB ({int(kib_value):,} KiB)"


MEASURES = [
    ("ready_ms", "start-up to ready for input", ms, "spread"),
    ("map_ms", "start-up to window mapped", ms, ""),
    ("frame_ms", "start-up to first frame drawn", ms, ""),
    ("vmhwm_kib", "peak resident memory (VmHWM)", mib, "range"),
    ("rssanon_kib", "of it private (RssAnon)", mib, ""),
    ("cpu_ms", "CPU time of the whole run (user and system, start to exit)", ms, ""),
    ("click_to_message_ms", "click on the button to the message drawn", ms, "spread"),
    ("click_to_map_ms", "click on the button to the message's window mapped", ms, ""),
    ("return_to_unmap_ms", "Return to the message's window unmapped", ms, "spread"),
    ("close_to_exit_ms", "close request to process end", ms, "spread"),
]


# ----------------------------------------------------------------- report
def static_table(a_name, a, b_name, b):
    rows = [f"| | {a_name} | {b_name} | {a_name} / {b_name} |", "|---|---:|---:|---:|"]
    for label, key in (("file size", "file_size"), ("stripped file", "stripped_size"),
                       ("code and data (stripped, without the resource bundle)", "code_data"),
                       ("resource bundle (`.gresource.*`)", "resources")):
        rows.append(f"| {label} | {kib(a[key])} ({a[key]:,} B) | {kib(b[key])} ({b[key]:,} B) "
                    f"| {ratio(a[key], b[key])} |")
    names = sorted(set(a["sections"]) | set(b["sections"]), key=lambda s: (-max(a["sections"].get(s, 0),
                                                                              b["sections"].get(s, 0)), s))
    for s in names:
        note = " (not in the file)" if s in a["nobits"] or s in b["nobits"] else ""
        rows.append(f"| section `{s}`{note} | {a['sections'].get(s, 0):,} B | {b['sections'].get(s, 0):,} B | |")
    rows.append(f"| shared libraries needed | {', '.join(a['needed'])} | {', '.join(b['needed'])} | |")
    return rows


HEADERS = "ELF headers, section table, page alignment between segments"


def breakdown_table(bd, stripped_size):
    kinds = bd["kinds"]
    table = bd["table"]
    order = [name for name, _ in ORIGINS[:3]] + [STD_TEMPLATES] + [name for name, _ in ORIGINS[3:]] + [
        LINKER, PADDING, "merged by the linker (strings, unwind entries)", RESOURCES]
    order += sorted(o for o in table if o not in order)
    rows = ["| origin | " + " | ".join(kinds) + " | in the file |", "|---|" + "---:|" * (len(kinds) + 1)]
    totals = {k: 0 for k in kinds}
    for origin in order:
        if origin not in table:
            continue
        cells = [table[origin].get(k, 0) for k in kinds]
        for k, v in zip(kinds, cells):
            totals[k] += v
        in_file = sum(v for k, v in zip(kinds, cells) if not k.startswith("zeroed"))
        rows.append(f"| {origin} | " + " | ".join(f"{v:,}" for v in cells) + f" | {in_file:,} |")
    in_sections = sum(v for k, v in totals.items() if not k.startswith("zeroed"))
    rows.append(f"| {HEADERS} | " + " | ".join("" for _ in kinds) + f" | {stripped_size - in_sections:,} |")
    rows.append("| **total: the stripped file** | " + " | ".join(f"{totals[k]:,}" for k in kinds) + " | "
                f"{stripped_size:,} |")
    return rows


def per_file_table(bd):
    rows = ["| object file | bytes in the file |", "|---|---:|"]
    for key, size in sorted(bd["per_file"].items(), key=lambda kv: (kv[0].split(":")[0], -kv[1])):
        rows.append(f"| {key.replace('.cpp.o', '.cpp')} | {size:,} |")
    return rows


def toolkit_share(bd):
    """The toolkit's bytes in the file (core and back-end) and the standard-library
    functions instantiated in the file, both counted as in the breakdown."""
    table = bd["table"]

    def in_file(origin):
        return sum(v for k, v in table.get(origin, {}).items() if not k.startswith("zeroed"))

    return in_file("toolkit/core") + in_file("toolkit/gtk"), in_file(STD_TEMPLATES)


def builds_table(builds, b_name, b, runs):
    """One row per build of the program: its code and data, and its medians against the
    reference's from the same rounds."""
    rows = [f"| build | code and data | start-up to ready / {b_name} | median of the per-pair ratios "
            f"| CPU time / {b_name} | peak resident memory / {b_name} |", "|---|---:|---:|---:|---:|---:|"]
    rb = runs[b_name]
    for label, name, figures in builds:
        ra = runs[name]

        def med(key, results):
            return summary([r[key] for r in results])["median"]

        pair = summary([x["ready_ms"] / y["ready_ms"] for x, y in zip(ra, rb)])["median"]
        rows.append(f"| {label} | {kib(figures['code_data'])} ({figures['code_data']:,} B) "
                    f"| {ratio(med('ready_ms', ra), med('ready_ms', rb))} | {pair:.2f}x "
                    f"| {ratio(med('cpu_ms', ra), med('cpu_ms', rb))} "
                    f"| {ratio(med('vmhwm_kib', ra), med('vmhwm_kib', rb))} |")
    return rows


def render(facts, when, a_name, a, b_name, b, bd, ppi, pairs, warmup, idle_ms, runtime, builds=None, runs=None):
    toolkit, std = toolkit_share(bd)
    everything = a["code_data"]
    out = header(f"Benchmark: {a_name} (Linux, GTK 3) against the plain GTK reference", facts, when,
                 f"GTK {facts['gtk']}; Xvfb {facts['xvfb']}; openbox {facts['openbox']}; compiler: {facts['compiler']}")
    out += ["Produced by `bench/run_bench.sh` (`HB_BENCH_ONLY=linux` runs this half alone); targets are "
           "reported here, never asserted. The reference is `bench/gtk_reference/reference_gtk.c`: plain C on "
           "GTK 3, the layout fixed in code and scaled to `gdk_screen_get_resolution`, the button held to its "
           "rectangle by the same CSS rule the toolkit gives its own controls, and the same seven icon sizes "
           "set as the default icon list from PNGs in its own GResource bundle.", "",
           "## Executables", "",
           "Code and data: the file after `strip`, less its resource bundle (the `.gresource.*` section that "
           "`glib-compile-resources` makes: the stored description and the icon PNGs). Section sizes are those "
           "of the stripped file's allocated sections.", ""]
    out += static_table(a_name, a, b_name, b)
    out += ["", f"### What {a_name} consists of", "",
            "Bytes by origin and kind, from the link map the build writes beside the program when configured "
            "with `-DHB_LINK_MAP=ON` (`-Wl,-Map` on the very link that made it). Functions of the C++ standard library that the toolkit and the program instantiate (templates, "
            "and the compiler's clones of them) are counted on their own, by their sections' and symbols' "
            "names; code the compiler inlined from the library's headers stays with the object that inlined "
            "it. The library itself, `libstdc++.so.6`, is shared and not in the file. The linker merges "
            "identical strings and unwind entries after the map lists them, hence the negative row.", ""]
    out += breakdown_table(bd, a["stripped_size"])
    out += ["", f"The toolkit (core and GTK back-end) is {kib(toolkit)} of the {kib(everything)} of code and data "
            f"(the stripped file without the resource bundle, as above): {toolkit / everything:.0%}; with the "
            f"standard-library functions instantiated in the file, at most {kib(toolkit + std)} "
            f"({(toolkit + std) / everything:.0%}). By object file (code, read-only data, unwind tables and data; "
            "the standard library's functions counted apart as above):", ""]
    out += per_file_table(bd)
    if runtime:
        rows, stats = runtime
        out += ["", "## Start-up, memory and interaction on Xvfb", "",
                f"{order_note(a_name, b_name, pairs, warmup)}"
                + (f" (and {len(builds) - 1} other builds of {a_name} in the same rounds, see Build options)"
                   if builds and len(builds) > 1 else "") + ", on the test desktop's private Xvfb "
                f"at {ppi} PPI (xsettingsd's `Xft/DPI`) with openbox as window manager and the accessibility "
                "bridge off (`NO_AT_BRIDGE=1`) for both, "
                + ("with no session bus (`--portal none`)" if facts.get("portal", "none") == "none" else
                   "with the settings portal (xdg-desktop-portal with its GTK implementation) on the desktop's "
                   f"session bus answering `color-scheme` {desktop.COLOR_SCHEMES[facts['portal']]} "
                   f"(`{facts['portal']}`), which {a_name} asks for and follows and the reference ignores")
                + ". Each start is one run of "
                "`bench/gtk_launcher`, which watches the X server from before it spawns the program:", "",
                "- **ready for input** (the target's measure): from just before `posix_spawn` until the "
                "program answers a `_NET_WM_PING` that the launcher sends to its toplevel right after the "
                "first frame; the answer comes from the program's event loop, so the window is on screen, "
                "drawn, and taking X events;",
                "- **window mapped**: until the toplevel (the first window mapped whose `_NET_WM_PID` is the "
                "child's) reports `MapNotify`, i.e. openbox has framed and mapped it;",
                "- **first frame drawn**: until the first DAMAGE report on that window after it was mapped "
                "(GTK leaves its windows without an X background, so this is the program's own drawing);",
                f"- **peak resident memory**: `VmHWM` from `/proc/PID/status` after {idle_ms} ms of idling once "
                "ready, just before the launcher sends `WM_DELETE_WINDOW` (what openbox's close button sends); "
                "every start had to end with exit code 0 and show a client area of the layout's size;",
                "- **CPU time**: user and system time of the whole run, from the kernel's accounting when the "
                "program has ended (`wait4`); it includes the idling and the shutdown, and unlike the elapsed "
                "times it hardly depends on what else the machine is doing;",
                "- **click to message** (the target's measure): once the memory is read, the launcher "
                "moves the pointer onto the button's centre through XTEST and, from just before it sends the "
                "button's press and release through XTEST, times until the first DAMAGE report on the "
                "message's window after that window (another window with the child's `_NET_WM_PID`) "
                "reported `MapNotify`: the message is on screen and drawn, as the start-up's first frame; "
                "**to the message's window mapped** is the `MapNotify` alone;",
                "- **Return to message gone**: once the message holds the input focus (openbox gives it), "
                "Return through XTEST until the message's window reports `UnmapNotify`;",
                "- **close request to process end**: `WM_DELETE_WINDOW` to the main window (what openbox "
                "sends for its close box) until `wait4` returns the ended program.", "",
                f"Before each of the last three steps the pointer or the focus is in place and {SETTLE_MS} ms "
                "have passed, so that hover effects and the change of focus are not timed. The targets for "
                "these three are 1.05x of the reference; like every target here they are reported, never "
                "asserted.", "",
                "Times are read with `CLOCK_MONOTONIC` when the launcher receives each event. Absolute times "
                "depend on the machine and its load (other builds ran beside this one); compare the ratios.", ""]
        out += rows
        if builds and len(builds) > 1:
            out += ["", "## Build options", "",
                    f"The same program built with other optimisation flags took part in the same rounds (each "
                    f"round starts every build and the reference, in an order that reverses every round). Code "
                    f"and data as above; the ratios are of medians against {b_name}'s starts in the same rounds.",
                    ""]
            out += builds_table(builds, b_name, b, runs)
        (ta, tb), (ma, mb) = stats["ready_ms"], stats["vmhwm_kib"]
        out += ["", "## Targets", "",
                f"| target for {a_name} | measured | met |", "|---|---:|:---:|",
                f"| code and data at most 96 KiB | {kib(a['code_data'])} "
                f"| {met(a['code_data'] <= CODE_DATA_TARGET)} |",
                target_row("start-up to ready", ta["median"] / tb["median"], RATIO_TARGET),
                target_row("peak resident memory", ma["median"] / mb["median"], RATIO_TARGET)]
        out += [target_row(label, stats[key][0]["median"] / stats[key][1]["median"], INTERACTION_TARGET)
                for key, label in INTERACTION_TARGETS]
    return "\n".join(out) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--hellobutton", required=True, type=Path, help="the Linux hellobutton")
    ap.add_argument("--reference", required=True, type=Path, help="reference_gtk")
    ap.add_argument("--launcher", required=True, type=Path, help="gtk_launcher")
    ap.add_argument("--map", required=True, type=Path, help="hellobutton's link map (a build with -DHB_LINK_MAP=ON)")
    ap.add_argument("--pairs", type=int, default=15)
    ap.add_argument("--warmup", type=int, default=2)
    ap.add_argument("--ppi", type=int, default=96, help="the desktop's resolution")
    ap.add_argument("--idle-ms", type=int, default=300, help="idling before the memory is read")
    ap.add_argument("--timeout", type=float, default=20.0, help="seconds one start may take")
    ap.add_argument("--portal", default="prefer-dark", choices=["none", *desktop.COLOR_SCHEMES],
                    help="the settings portal's colour scheme on the desktop's session bus, or none: no session "
                         "bus and no portal (default prefer-dark, where the program has the most to do)")
    ap.add_argument("--out", type=Path, default=REPO / "bench" / "results.md")
    ap.add_argument("--raw-json", type=Path, help="also write every measurement here as JSON")
    ap.add_argument("--label", default="the build measured above",
                    help="how the build table names --hellobutton's build")
    ap.add_argument("--variant", action="append", default=[], metavar="LABEL=PATH",
                    help="another build of the program to start in the same rounds (repeatable)")
    args = ap.parse_args(argv)
    if args.pairs < 9:
        ap.error("--pairs must be at least 9")
    if args.warmup < 0:
        ap.error("--warmup must not be negative")
    for label in ("hellobutton", "reference", "launcher"):
        if not getattr(args, label).is_file():
            print(f"error: {label} not found: {getattr(args, label)}", file=sys.stderr)
            return 1

    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    facts = dict(machine_facts(), compiler=first_line(["c++", "--version"]),
                 gtk=first_line(["pkg-config", "--modversion", "gtk+-3.0"]),
                 xvfb=first_line(["dpkg-query", "-W", "-f", "${Version}", "xvfb"]),
                 openbox=first_line(["dpkg-query", "-W", "-f", "${Version}", "openbox"]))
    a_name, b_name = args.hellobutton.name, args.reference.name
    variants = []
    for given in args.variant:
        label, sep, path = given.partition("=")
        if not sep or not Path(path).is_file():
            print(f"error: --variant wants LABEL=PATH of an existing file, not {given!r}", file=sys.stderr)
            return 1
        variants.append((label, f"{a_name} ({label})", Path(path)))
    try:
        a = elf_figures(args.hellobutton)
        b = elf_figures(args.reference)
        builds = [(args.label, a_name, a)] + [(label, name, elf_figures(path)) for label, name, path in variants]
        bd = breakdown(args.map, args.hellobutton, a["sections"])
        with desktop.Desktop(window_manager=True, accessibility=args.portal != "none") as d:
            d.set_ppi(args.ppi)
            if args.portal != "none":
                d.start_portal(args.portal)
            log(f"desktop {d.display} at {args.ppi} PPI; measuring {args.pairs} pairs after "
                f"{args.warmup} warm-up round(s)")
            with open(d.scratch / "programs.log", "wb") as errlog:
                programs = {a_name: args.hellobutton, b_name: args.reference}
                programs.update({name: path for _, name, path in variants})
                runs = run_pairs(lambda exe: launch_once(d, args.launcher, exe, args.timeout, args.idle_ms, errlog),
                                 programs, args.pairs, args.warmup)
        runtime = runtime_table(a_name, runs[a_name], b_name, runs[b_name], MEASURES)
        facts["load_end"] = load_average()
    except (BenchError, HarnessError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    facts["portal"] = args.portal
    report = render(facts, when, a_name, a, b_name, b, bd, args.ppi, args.pairs, args.warmup, args.idle_ms, runtime,
                    builds, runs)
    write_block(args.out, "linux", report)
    if args.raw_json:
        raw = {"date": when, "machine": facts, "static": {a_name: a, b_name: b}, "breakdown": bd, "runs": runs}
        args.raw_json.parent.mkdir(parents=True, exist_ok=True)
        args.raw_json.write_text(json.dumps(raw, indent=1) + "\n")
    print(report)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
