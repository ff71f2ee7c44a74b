"""bench/results.md holds one block of figures for each half of the benchmark (Windows
under Wine, Linux on GTK 3), so that either half can run alone and rewrite its own block
while the other's figures, and any block written by hand, stay as they were. Text outside
the blocks stays at the top."""

import re
import statistics
from pathlib import Path

KIB = 1024

# The blocks in the order they appear in the file: each half's figures, and notes written
# by hand that no run replaces.
ORDER = ("windows", "linux", "linux-notes")

_BLOCK = re.compile(r"<!-- begin: ([\w-]+) -->\n(.*?)<!-- end: \1 -->\n?", re.S)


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


# How both halves write their figures.
def kib(n):
    return f"{n / KIB:,.1f} KiB"


def ratio(a, b):
    return f"{a / b:.2f}x" if b else "n/a"


def met(ok):
    return "yes" if ok else "**no**"


def load_average():
    try:
        return " ".join(Path("/proc/loadavg").read_text().split()[:3])
    except OSError:
        return "unknown"


def summary(values):
    """Median, extremes and quartiles of one measure over the runs."""
    values = sorted(values)
    q1, _, q3 = statistics.quantiles(values, n=4, method="inclusive") if len(values) > 1 else values * 3
    return {"median": statistics.median(values), "min": values[0], "max": values[-1], "q1": q1, "q3": q3,
            "n": len(values)}


def cpu_model():
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"
