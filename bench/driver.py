"""What both halves of the benchmark (Windows under Wine, Linux on GTK 3) share: starting
the two programs in interleaved pairs, the medians and tables of what the starts measured,
the machine's facts, and the report file.

bench/results.md holds one block of figures for each half, so that either half can run
alone and rewrite its own block while the other's figures, and any block written by hand,
stay as they were. Text outside the blocks stays at the top."""

import json
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
KIB = 1024
MIB = KIB * KIB

# The blocks in the order they appear in the file: each half's figures, and notes written
# by hand that no run replaces.
ORDER = ("windows", "linux", "linux-notes")

_BLOCK = re.compile(r"<!-- begin: ([\w-]+) -->\n(.*?)<!-- end: \1 -->\n?", re.S)


class BenchError(Exception):
    """A measurement could not be made; the message says which and why."""


def log(msg):
    print(f"[bench] {msg}", file=sys.stderr, flush=True)


# ------------------------------------------------------------------ pairs
def run_pairs(start, programs, pairs, warmup):
    """Starts the two programs in rounds, A B then B A, so that neither always goes first
    (the second start of a round finds files and libraries the first one loaded):
    `warmup` rounds not kept, then `pairs` rounds kept. start(exe) measures one start and
    returns its figures. Returns {name: [figures of each kept round]}."""
    runs = {name: [] for name in programs}
    order = list(programs.items())
    for round_ in range(warmup + pairs):
        for name, exe in (order if round_ % 2 == 0 else order[::-1]):
            result = start(exe)
            if round_ >= warmup:
                runs[name].append(result)
        if round_ + 1 == warmup:
            log(f"{warmup} warm-up round(s) done")
        elif round_ >= warmup and (round_ + 1 - warmup) % 5 == 0:
            log(f"{round_ + 1 - warmup}/{pairs} pairs")
    return runs


def run_launcher(args, exe, env, timeout, stderr=subprocess.STDOUT, during=None):
    """Runs a launcher (bench/launcher, bench/gtk_launcher) that starts `exe` once and
    prints what it measured as one JSON line; returns that, with the program's exit code
    checked to be 0.

    With `during`, the launcher is one that holds the program once it has measured its
    start: it prints a first line then and waits for the program to end. during(that line)
    acts on the program meanwhile, as far as its end, and returns figures of its own, which
    join the result."""
    name = Path(exe).name
    # Output goes to a file, not a pipe: nothing the program starts on the way can hold it open.
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=stderr,
                                cwd=str(Path(exe).parent))
        extra = {}
        try:
            if during is not None:
                first = _first_result(out, proc, name, timeout)
                if first is not None and "error" not in first:
                    extra = during(first)
            proc.wait(timeout)
        except subprocess.TimeoutExpired as e:
            raise BenchError(f"the launcher did not end within {timeout:.0f}s for {name}") from e
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        text = os.pread(out.fileno(), os.fstat(out.fileno()).st_size, 0).decode(errors="replace")
    lines = [line for line in text.splitlines() if line.startswith("{")]
    if not lines:
        raise BenchError(f"the launcher printed no result for {name} (exit code {proc.returncode}): {text[-800:]!r}")
    try:
        result = json.loads(lines[-1])
    except ValueError as e:
        raise BenchError(f"the launcher printed something that is not JSON for {name}: {lines[-1]!r}") from e
    if proc.returncode != 0 or "error" in result:
        raise BenchError(f"{name}: {result.get('error', 'the launcher failed')} (launcher exit code {proc.returncode})")
    if result.get("exit_code") != 0:
        raise BenchError(f"{name} ended with exit code {result.get('exit_code')} when asked to close")
    result.update(extra)
    return result


def _first_result(out, proc, name, timeout):
    """The first JSON line a running launcher writes to the file `out`, once it is whole;
    None if the launcher ends without one."""
    deadline = time.monotonic() + timeout
    while True:
        # pread leaves the file's offset, which the launcher shares, where its writes go.
        text = os.pread(out.fileno(), 1 << 16, 0).decode(errors="replace")
        for line in text.splitlines(keepends=True):
            if line.startswith("{") and line.endswith("\n"):
                try:
                    return json.loads(line)
                except ValueError as e:
                    raise BenchError(f"the launcher printed something that is not JSON for {name}: {line!r}") from e
        if proc.poll() is not None:
            return None
        if time.monotonic() > deadline:
            raise BenchError(f"the launcher reported no start of {name} within {timeout:.0f}s")
        time.sleep(0.005)


def order_note(a_name, b_name, pairs, warmup):
    return (f"{pairs} pairs after {warmup} warm-up round(s), each round starting both programs one after the "
            f"other ({a_name} first in odd rounds, {b_name} first in even ones)")


def summary(values):
    """Median, extremes and quartiles of one measure over the runs."""
    values = sorted(values)
    q1, _, q3 = statistics.quantiles(values, n=4, method="inclusive") if len(values) > 1 else values * 3
    return {"median": statistics.median(values), "min": values[0], "max": values[-1], "q1": q1, "q3": q3,
            "n": len(values)}


def runtime_table(a_name, ra, b_name, rb, measures):
    """The table of what the starts measured. `measures` lists (key, label, format,
    detail): detail "spread" adds the interquartile range, the extremes and the median
    of the per-pair ratios; "range" adds the extremes; "no ratio" leaves the ratio out.
    Returns (rows, {key: (summary of a, summary of b)})."""
    rows = [f"| | {a_name} | {b_name} | {a_name} / {b_name} |", "|---|---:|---:|---:|"]
    stats = {}
    for key, label, fmt, detail in measures:
        a, b = summary([r[key] for r in ra]), summary([r[key] for r in rb])
        stats[key] = (a, b)
        shown = "" if detail == "no ratio" else ratio(a["median"], b["median"])
        rows.append(f"| {label}, median | {fmt(a['median'])} | {fmt(b['median'])} | {shown} |")
        if detail == "spread":
            # The two starts of a round ran under much the same load.
            pair = summary([x[key] / y[key] for x, y in zip(ra, rb)])
            rows += [f"| {label}, interquartile range | {fmt(a['q1'])} – {fmt(a['q3'])} "
                     f"| {fmt(b['q1'])} – {fmt(b['q3'])} | |",
                     f"| {label}, min – max | {fmt(a['min'])} – {fmt(a['max'])} | {fmt(b['min'])} – {fmt(b['max'])} "
                     f"| {ratio(a['min'], b['min'])} (of the minimums) |",
                     f"| {label}, median of the {pair['n']} per-pair ratios (IQR) | | "
                     f"| {pair['median']:.2f}x ({pair['q1']:.2f}x – {pair['q3']:.2f}x) |"]
        elif detail == "range":
            rows.append(f"| {label}, min – max | {fmt(a['min'])} – {fmt(a['max'])} "
                        f"| {fmt(b['min'])} – {fmt(b['max'])} | |")
    return rows, stats


def ms(value):
    return f"{value:.1f} ms"


# ----------------------------------------------------------------- report
def kib(n):
    return f"{n / KIB:,.1f} KiB"


def ratio(a, b):
    return f"{a / b:.2f}x" if b else "n/a"


def met(ok):
    return "yes" if ok else "**no**"


def target_row(label, measured, limit):
    return f"| {label} within {limit:.2f}x of the reference (medians) | {measured:.2f}x | {met(measured <= limit)} |"


def first_line(args):
    """The first line a command prints, or "unknown"."""
    try:
        out = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30).stdout.decode()
        return out.splitlines()[0].strip() if out.strip() else "unknown"
    except (OSError, subprocess.SubprocessError):
        return "unknown"


def load_average():
    try:
        return " ".join(Path("/proc/loadavg").read_text().split()[:3])
    except OSError:
        return "unknown"


def machine_facts():
    cpu = "unknown"
    try:
        cpu = next(line.split(":", 1)[1].strip() for line in Path("/proc/cpuinfo").read_text().splitlines()
                   if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    return {"nproc": len(os.sched_getaffinity(0)), "cpu": cpu, "kernel": platform.release(),
            "commit": first_line(["git", "-C", str(REPO), "rev-parse", "--short", "HEAD"]), "load": load_average()}


def header(title, facts, when, tools):
    """The report's title and the facts of the run: date, machine, load, tools, tree."""
    return [f"# {title}", "",
            f"- Date: {when}",
            f"- Machine: {facts['nproc']} cores, {facts['cpu']}; Linux {facts['kernel']}; "
            f"load average (1, 5, 15 min) at the start {facts['load']}, after the starts {facts.get('load_end', '?')}",
            f"- {tools}",
            f"- Tree: commit {facts['commit']} (plus any uncommitted changes in it)", ""]


def write_block(path, name, text):
    """Replaces (or adds) block `name` of the report at `path` with `text`."""
    path = Path(path)
    old = path.read_text() if path.is_file() else ""
    blocks = {m.group(1): m.group(2) for m in _BLOCK.finditer(old)}
    preamble = _BLOCK.sub("", old).strip()
    blocks[name] = text.rstrip("\n") + "\n"
    names = [n for n in ORDER if n in blocks] + sorted(n for n in blocks if n not in ORDER)
    parts = [preamble + "\n"] if preamble else []
    parts += [f"<!-- begin: {n} -->\n{blocks[n]}<!-- end: {n} -->\n" for n in names]
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("\n".join(parts))
