"""What the three replay suites share (test_replay.py here, gtk/test_replay.py and
gtk/test_wayland_replay.py): the sequences they play, the headless record they compare with,
and the comparison itself.

The test-only program hellobutton_replay (tests/programs/replay) plays one sequence, of the
catalogue (tests/sequences/catalogue.cpp) or generated from a seed (tests/sequences/generator.h,
written out as one word, "steps=HEX"), on the real system and writes, after each step,
its heading ("3. click Form1.Button1") and what a person sees then; `sequence_tool play`
(the native build's, HB_SEQUENCE_TOOL) writes the same for the headless back-end, and
"exit code N" after the last step. Both leave out what the named differences between the
systems leave out (sequences::kDifferences; the README's section "The same sequences on
every system"). A step after which the program had ended has a heading and no screen.

Beyond the catalogue each module plays sequences nobody wrote (check_generated): a fixed number
of them from a seed that the run prints (HB_REPLAY_SEED repeats a run), or, for as long as a
developer asks, HB_REPLAY_GENERATE_SECONDS (tests/e2e/replay_soak.sh). A difference is cut down
to its shortest sequence that keeps one, which is printed with a row ready for the catalogue.
"""

import difflib
import os
import random
import re
import selectors
import subprocess
import tempfile
import time
from pathlib import Path

from waiting import HarnessError, log

# Where a step's screen begins: "12. click Form1.Button1", maybe "(in the same call ...)".
HEADING = re.compile(r"^(\d+)\. ")
EXIT_LINE = re.compile(r"^exit code (-?\d+)$")
# A line the replay writes to ask for a person's help: "@activate X Y WIDTH TITLE" (gtk_system.cpp).
REQUEST = re.compile(r"^@(\w+) (.*)$")
# The resolution the headless run shows its forms at (headless_run.cpp), and so every system.
PPI = 144
# How long one sequence may take on a loaded machine; it takes about a second.
SEQUENCE_TIMEOUT = 60


def program():
    value = os.environ.get("HB_REPLAY_EXE")
    if not value:
        raise HarnessError("HB_REPLAY_EXE is not set: it names the build's hellobutton_replay (CTest sets it)")
    exe = Path(value)
    if not exe.is_file():
        raise HarnessError(f"HB_REPLAY_EXE names a missing file: {exe}")
    return exe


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


class Run:
    """A run of the replay: what it wrote, its standard error and its exit code."""

    def __init__(self, output, errors, exit_code):
        self.record = Record(output)
        self.errors = errors
        self.exit_code = exit_code


def run(command, env, cwd=None, answer=None, through_file=False):
    """Runs the replay to its end. `answer(pid, kind, words)` answers each request the replay
    writes, as it writes it, and the replay is told when it has (a line on its standard input).
    Under Wine the output goes through a file: the services Wine starts with the first program
    inherit its handles, and would hold a pipe open after the program has ended."""
    command = [str(c) for c in command]
    with tempfile.TemporaryFile() as errors, tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.PIPE if answer else subprocess.DEVNULL,
                                stdout=out if through_file else subprocess.PIPE, stderr=errors)
        try:
            lines = None if through_file else _read_lines(proc, answer)
            code = proc.wait(SEQUENCE_TIMEOUT)
        except (subprocess.TimeoutExpired, HarnessError) as e:
            proc.kill()
            proc.wait()
            raise HarnessError(f"{' '.join(command)}: {e}") from e
        finally:
            for pipe in (proc.stdin, proc.stdout):
                if pipe:
                    pipe.close()
        if lines is None:
            out.seek(0)
            lines = [line for line in out.read().decode(errors="replace").splitlines() if not REQUEST.match(line)]
        errors.seek(0)
        return Run("\n".join(lines), errors.read().decode(errors="replace"), code)


def _read_lines(proc, answer):
    """The replay's output lines as they come, each request answered at once."""
    lines, pending = [], b""
    deadline = time.monotonic() + SEQUENCE_TIMEOUT
    with selectors.DefaultSelector() as sel:
        sel.register(proc.stdout, selectors.EVENT_READ)
        while True:
            if not sel.select(max(0.0, deadline - time.monotonic())):
                raise HarnessError(f"no end after {SEQUENCE_TIMEOUT}s; last lines {lines[-5:]}")
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                break
            pending += chunk
            *complete, pending = pending.split(b"\n")
            for raw in complete:
                line = raw.decode(errors="replace").rstrip("\r")
                request = REQUEST.match(line)
                if not request:
                    lines.append(line)
                elif answer is None:
                    raise HarnessError(f"the replay asked {line!r}, which nothing here answers")
                else:
                    answer(proc.pid, request[1], request[2])
                    try:
                        proc.stdin.write(b"done\n")
                        proc.stdin.flush()
                    except BrokenPipeError:
                        pass  # it has ended meanwhile: what it wrote says how
    return lines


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


def check_catalogue(case, system, differences, play, left_out=None):
    """Plays every sequence of the catalogue with `play(name)` (a Run) and compares it with
    the headless record, a subtest for each sequence that fails with every differing step.
    `left_out` names the sequences the system cannot play as a person would, each with why."""
    tool = sequence_tool()
    names = [name for name in catalogue(tool) if name not in (left_out or {})]
    for name, why in (left_out or {}).items():
        log(f"{system}: {name} left out: {why}")
    started = time.monotonic()
    for name in names:
        with case.subTest(sequence=name):
            expected = headless(tool, name, differences)
            run = play(name)
            found = differences_between(name, expected, run.record, run.exit_code)
            if found:
                case.fail(f"{system}: what a person sees differs from the headless record; standard error: "
                          f"{run.errors[-1000:]!r}\n\n" + "\n\n".join(found))
    log(f"{system}: {len(names)} sequences replayed in {time.monotonic() - started:.1f} s")


def generated(tool, seed):
    """The word of the sequence the seed generates ("steps=HEX")."""
    return subprocess.run([str(tool), "generate", str(seed)], stdout=subprocess.PIPE, check=True, text=True,
                          timeout=30).stdout.strip()


def playable(tool, word):
    """Whether every system plays the steps alike (sequence_tool playable)."""
    return subprocess.run([str(tool), "playable", word], stdout=subprocess.DEVNULL, timeout=30).returncode == 0


def _steps(word):
    hexes = word[len("steps="):]
    return [hexes[i:i + 6] for i in range(0, len(hexes), 6)]


class NotPlayableHere(Exception):
    """A generated sequence that this system's test could not play as a person would (on
    Wayland, a window to bring forward whose title bar others cover all along): it is
    skipped, not compared."""


def compare(tool, word, differences, play):
    """Plays the sequence on the system and headless: each difference found (a failed play
    counts as one, with its reason), and the run's standard error."""
    expected = headless(tool, word, differences)
    try:
        run = play(word)
    except (AssertionError, HarnessError) as e:
        return [f"{word}: {e}"], ""
    return differences_between(word, expected, run.record, run.exit_code), run.errors


def cut_down(tool, word, differences, play, most_tries):
    """The shortest sequence found that still shows a difference: chunks of steps taken
    out, halves first, then ever smaller down to single steps, as long as what is left can
    be played alike and differs (delta debugging). At most `most_tries` plays."""
    steps = _steps(word)
    tries = 0

    def differs(candidate):
        nonlocal tries
        candidate_word = "steps=" + "".join(candidate)
        if not playable(tool, candidate_word):
            return False
        tries += 1
        try:
            return bool(compare(tool, candidate_word, differences, play)[0])
        except NotPlayableHere:
            return False

    parts = 2
    while len(steps) >= 2 and tries < most_tries:
        size = -(-len(steps) // parts)
        for at in range(0, len(steps), size):
            candidate = steps[:at] + steps[at + size:]
            if candidate and tries < most_tries and differs(candidate):
                steps = candidate
                parts = max(parts - 1, 2)
                break
        else:
            if parts >= len(steps):
                break
            parts = min(len(steps), parts * 2)
    return "steps=" + "".join(steps), tries


def report(tool, seed, word, found, shortest, tries):
    """A difference as a developer reads it: the seed, what differed, and the shortest
    sequence that still differs, with its row for the catalogue."""
    row = subprocess.run([str(tool), "row", shortest, f"generated_{seed}"], stdout=subprocess.PIPE, check=True,
                         text=True, timeout=30).stdout
    return (f"seed {seed} ({word}):\n" + "\n\n".join(found) +
            f"\n\ncut down in {tries} plays to {shortest}:\n{row}")


def generated_count(count):
    """The number of generated sequences a run of the suite plays: the module's, or
    HB_REPLAY_GENERATED."""
    return int(os.environ.get("HB_REPLAY_GENERATED") or count)


def check_generated(case, system, differences, play, count):
    """Plays `count` sequences generated from consecutive seeds, beginning at a random one
    the run prints (HB_REPLAY_SEED chooses it), or, with HB_REPLAY_GENERATE_SECONDS, as many
    as that time holds, and compares each with the headless record. A difference is cut
    down and reported; a run of the suite stops at the first, a long run goes on and reports
    each."""
    tool = sequence_tool()
    first = int(os.environ.get("HB_REPLAY_SEED") or random.randrange(1 << 32))
    seconds = float(os.environ.get("HB_REPLAY_GENERATE_SECONDS") or 0)
    log(f"{system}: generated sequences from seed {first} (HB_REPLAY_SEED={first} repeats them), "
        + (f"for {seconds:.0f} s" if seconds else f"{count} of them"))
    started = time.monotonic()
    reports, shortest_seen = [], set()
    seed = first
    while (time.monotonic() - started < seconds) if seconds else seed - first < count:
        word = generated(tool, seed)
        try:
            found, errors = compare(tool, word, differences, play)
        except NotPlayableHere as e:
            log(f"{system}: seed {seed}, {len(_steps(word))} steps: not played here ({e})")
            seed += 1
            continue
        log(f"{system}: seed {seed}, {len(_steps(word))} steps: " + ("differs" if found else "the same"))
        if found:
            shortest, tries = cut_down(tool, word, differences, play, 200 if seconds else 40)
            if shortest not in shortest_seen:
                shortest_seen.add(shortest)
                reports.append(report(tool, seed, word, found, shortest, tries) +
                               f"\nstandard error of the first run: {errors[-1000:]!r}")
                log(reports[-1])
        seed += 1
        if found and not seconds:
            break
    log(f"{system}: {seed - first} generated sequences (seeds {first} to {seed - 1}) replayed in "
        f"{time.monotonic() - started:.1f} s")
    if reports:
        case.fail(f"{system}: what a person sees differs from the headless record\n\n" + "\n\n".join(reports))
