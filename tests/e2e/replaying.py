"""What the three replay suites share (test_replay.py here, gtk/test_replay.py and
gtk/test_wayland_replay.py): the sequences they play, the headless record they compare with,
and the comparison itself.

The test-only program hellobutton_replay (tests/programs/replay) plays one sequence of the
catalogue (tests/sequences/catalogue.cpp) on the real system and writes, after each step,
its heading ("3. click Form1.Button1") and what a person sees then; `sequence_tool play`
(the native build's, HB_SEQUENCE_TOOL) writes the same for the headless back-end, and
"exit code N" after the last step. Both leave out what the named differences between the
systems leave out (sequences::kDifferences; the README's section "What the replay leaves
out"). A step after which the program had ended has a heading and no screen.
"""

import difflib
import os
import re
import subprocess
from pathlib import Path

from waiting import HarnessError

# Where a step's screen begins: "12. click Form1.Button1", maybe "(in the same call ...)".
HEADING = re.compile(r"^(\d+)\. ")
EXIT_LINE = re.compile(r"^exit code (-?\d+)$")
# The whole catalogue: every kind of step occurs in it (tests/sequences/catalogue.cpp).
# The screen is looked at about every 20 ms and each sequence starts its own process: a
# sequence takes about a second, the catalogue well under a minute on each system.


def sequence_tool():
    value = os.environ.get("HB_SEQUENCE_TOOL")
    if not value:
        raise HarnessError("HB_SEQUENCE_TOOL is not set: it names the native build's sequence_tool "
                           "(build/native/tests/sequences/sequence_tool; CTest sets it)")
    tool = Path(value)
    if not tool.is_file():
        raise HarnessError(f"HB_SEQUENCE_TOOL names a missing file: {tool} (build the native preset first)")
    return tool


def catalogue(tool):
    """The names of the catalogue's sequences, in its order."""
    return subprocess.run([str(tool), "list"], stdout=subprocess.PIPE, check=True, text=True,
                          timeout=30).stdout.split()


class Record:
    """What a run wrote: each step's heading and screen (None once the program had ended)."""

    def __init__(self, text):
        self.headings = {}
        self.screens = {}
        self.exit_code = None
        self.broken = []
        step = None
        for line in text.replace("\r\n", "\n").splitlines():
            heading = HEADING.match(line)
            if heading:
                step = int(heading[1])
                self.headings[step] = line
                self.screens[step] = None
            elif EXIT_LINE.match(line):
                self.exit_code = int(EXIT_LINE.match(line)[1])
                step = None
            elif line.startswith("BROKEN "):
                self.broken.append(line)
            elif step is not None:
                self.screens[step] = (self.screens[step] or []) + [line]


def headless(tool, name, differences):
    """The headless back-end's record of the sequence, less what the differences leave out."""
    r = subprocess.run([str(tool), "play", name, *differences], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, timeout=60)
    record = Record(r.stdout)
    if r.returncode != 0 or record.broken or record.exit_code is None:
        raise HarnessError(f"sequence_tool play {name} failed (exit code {r.returncode}): "
                           f"{record.broken or r.stderr.strip()}")
    return record


def differences_between(name, expected, actual, actual_exit):
    """Each step whose screens differ, with a unified diff of its lines, and a differing
    exit code: one message each, naming the sequence and the step."""
    found = []
    for step in sorted(expected.headings):
        heading = expected.headings[step]
        if actual.headings.get(step, heading) != heading:
            found.append(f"{name}, step {step}: the replay played {actual.headings[step]!r}, not {heading!r}")
            continue
        want = expected.screens[step]
        got = actual.screens.get(step)
        if want == got:
            continue
        if want is None or got is None:
            found.append(f"{name}, {heading}: " + ("the program still ran on the system, showing\n" +
                                                   "\n".join(got) if want is None else
                                                   "the program had ended on the system; headless it showed\n" +
                                                   "\n".join(want)))
            continue
        diff = difflib.unified_diff(want, got, "headless", "on the system", lineterm="")
        found.append(f"{name}, {heading}:\n" + "\n".join(diff))
    if actual_exit != expected.exit_code:
        found.append(f"{name}: exit code {actual_exit} on the system, {expected.exit_code} headless")
    return found
