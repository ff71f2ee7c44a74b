"""Runs clang-tidy over every file of a compile_commands.json, side by side, and skips a file
whose translation unit it has found clean before.

A file's result depends only on what clang-tidy reads: the file with everything it includes
(its preprocessed text, which also holds the line markers of every header and so their
paths), its flags, the checks (.clang-tidy) and clang-tidy itself. Their hash, with the
source tree's path taken out, names the file's entry in the cache; an entry is written
only for a file with no finding, so a finding is reported on every run until it is fixed.
A file that cannot be preprocessed alone is always analysed.

The cache is ${XDG_CACHE_HOME:-~/.cache}/hellobutton/clang-tidy; HB_TIDY_CACHE=0 turns it
off. Exit status: 0 when no file has a finding, 1 otherwise, with the findings on standard
output.

Usage: clang_tidy_cached.py BUILD_DIR JOBS [EXTRA-ARG...] (the extra arguments as
run-clang-tidy's -extra-arg= and -extra-arg-before=)
"""

import hashlib
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

TIDY = "clang-tidy-14"
CLANG = "clang++-14"


def cache_dir():
    if os.environ.get("HB_TIDY_CACHE") == "0":
        return None
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    path = Path(base) / "hellobutton" / "clang-tidy"
    path.mkdir(parents=True, exist_ok=True)
    return path


def arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def preprocessed(entry, before, after):
    """The file's translation unit as clang sees it, or None when it cannot be had."""
    args = arguments(entry)
    compile_args = []
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a in ("-c", entry["file"]):
            continue
        compile_args.append(a)
    command = [CLANG, *before, *compile_args, *after, "-E", "-w", entry["file"]]
    result = subprocess.run(command, cwd=entry["directory"], capture_output=True)
    return result.stdout if result.returncode == 0 else None


def key(entry, text, config, version, before, after):
    """The hash of everything the file's result depends on. The source tree's own path is
    taken out of it (written "."), so that another clone of the same sources, as CI's,
    finds what this one found clean."""
    root = os.getcwd()
    h = hashlib.sha256()
    for part in (version, config, json.dumps(arguments(entry)), json.dumps([before, after]), entry["file"]):
        h.update(part.replace(root, ".").encode())
        h.update(b"\0")
    h.update(text.replace(root.encode(), b"."))
    return h.hexdigest()


def main(argv):
    build, jobs, extra = argv[1], int(argv[2]), argv[3:]
    before = [a[len("-extra-arg-before="):] for a in extra if a.startswith("-extra-arg-before=")]
    after = [a[len("-extra-arg="):] for a in extra if a.startswith("-extra-arg=")]
    entries = json.load(open(Path(build) / "compile_commands.json"))
    cache = cache_dir()
    version = subprocess.run([TIDY, "--version"], capture_output=True, text=True).stdout
    config = Path(".clang-tidy").read_text()

    def one(entry):
        name = None
        if cache is not None:
            text = preprocessed(entry, before, after)
            if text is not None:
                name = cache / key(entry, text, config, version, before, after)
                if name.exists():
                    return entry["file"], True, ""
        result = subprocess.run([TIDY, "-quiet", "-p", build, *extra, entry["file"]], capture_output=True,
                                text=True)
        # The checks' warnings are errors (.clang-tidy), so a finding fails the run.
        clean = result.returncode == 0
        if clean and name is not None:
            name.touch()
        return entry["file"], False, "" if clean else result.stdout + result.stderr

    findings = 0
    skipped = 0
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for file, cached, report in pool.map(one, entries):
            skipped += cached
            if report:
                findings += 1
                print(f"{file}:\n{report}")
    print(f"clang-tidy: {len(entries)} files, {skipped} found clean before and skipped, {findings} with findings",
          file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
