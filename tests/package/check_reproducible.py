"""Builds what a preset ships a second time, from a second clone of the source tree, and
checks that every shipped file is the same, byte for byte, as the build under test made it.

The second clone sits at a path of another length, is built minutes later, under the other
usual umask (022 or 002) and in a time zone fourteen hours from UTC, with nothing else set:
whatever a build takes from its directory, its clock, its umask or its time zone shows up
here as a difference. Uncommitted changes of the source tree go into the clone too, so the
two builds have the same sources. On a difference the test names the first differing file
and offset and keeps the second build's copy beside the first, for diffoscope.

Only what ships is built the second time: the `shipped` target, then cpack, with cpack's
dependency on the whole build switched off (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY), which changes
nothing in what it packs.

Usage: check_reproducible.py PRESET BUILD_DIR SOURCE_DIR VERSION
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# Every file a preset ships, relative to its build directory, and the step that makes it:
# "build" (the `shipped` target) or "package" (cpack in the build directory).
SHIPPED = [
    ("windows", "hellobutton.exe", "build"),
    ("windows", "hellobutton-{version}-win64.zip", "package"),
    ("windows", "hellobutton-{version}-x64.msi", "package"),
    ("linux", "hellobutton", "build"),
    ("linux", "hellobutton_{version}_amd64.deb", "package"),
]

# A time zone far from any builder's: zip entries hold local times.
SECOND_TIME_ZONE = "<+14>-14"


def run(args, cwd, log, **kwargs):
    """Runs one build step, its output appended to log; a failure shows the log's end."""
    with open(log, "a") as out:
        out.write(f"$ {' '.join(map(str, args))}\n")
        out.flush()
        result = subprocess.run(args, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, **kwargs)
    if result.returncode != 0:
        tail = Path(log).read_text(errors="replace").splitlines()[-40:]
        sys.exit(f"{' '.join(map(str, args))} failed (exit {result.returncode}) in {cwd}:\n" + "\n".join(tail))


def git(source, *args):
    return subprocess.run(["git", "-C", str(source), *args], check=True, capture_output=True).stdout


def clone_as_built(source, clone):
    """A clone of the source tree's commit with its uncommitted changes and new files."""
    subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", str(source), str(clone)], check=True)
    head = git(source, "rev-parse", "HEAD").decode().strip()
    git(clone, "checkout", "--quiet", "--detach", head)
    changes = git(source, "diff", "--binary", "HEAD")
    if changes:
        print("the source tree has uncommitted changes: the second clone gets them too")
        subprocess.run(["git", "-C", str(clone), "apply", "--binary", "-"], input=changes, check=True)
    for name in git(source, "ls-files", "--others", "--exclude-standard", "-z").split(b"\0"):
        if name:
            target = clone / os.fsdecode(name)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source / os.fsdecode(name), target)


def first_difference(a, b):
    """The offset of the first byte where a and b differ (the shorter one's length if one is
    the start of the other), or None when they are the same."""
    if a == b:
        return None
    size = min(len(a), len(b))
    low, high = 0, size
    while high - low > 4096:  # halve the range until a page is left, then walk it
        middle = (low + high) // 2
        if a[low:middle] != b[low:middle]:
            high = middle
        else:
            low = middle
    return next((i for i in range(low, high) if a[i] != b[i]), size)


def main(preset, build_dir, source_dir, version):
    build, source = Path(build_dir).resolve(), Path(source_dir).resolve()
    rows = [(name.format(version=version), step) for p, name, step in SHIPPED if p == preset]
    if not rows:
        sys.exit(f"no shipped files are listed for the preset {preset!r}")
    packaged = any(step == "package" for _, step in rows)
    jobs = str(os.cpu_count() or 1)
    # The second build is batch work beside tests that wait on the screen (the end-to-end
    # modules run side by side with it): it takes the processor when they leave it.
    os.nice(10)
    keep = build / "reproducible"
    shutil.rmtree(keep, ignore_errors=True)
    keep.mkdir()
    log = keep / "second-build.log"

    if packaged:
        # The packages of the build under test, made from what it built now.
        run(["cpack"], build, log)
    first = {name: (build / name).read_bytes() for name, _ in rows}

    current = os.umask(0)
    os.umask(current)
    umask = 0o002 if current & 0o020 else 0o022
    # The compiler at work, not the objects the first build left in the compiler cache.
    env = dict(os.environ, TZ=SECOND_TIME_ZONE, CCACHE_DISABLE="1")
    with tempfile.TemporaryDirectory(prefix="hb-second-build-") as tmp:
        clone = Path(tmp) / "clone"
        if len(str(clone)) == len(str(source)):
            clone = Path(tmp) / "clone-b"
        clone_as_built(source, clone)
        second_build = clone / "build" / preset
        print(f"second build in {second_build} (umask {umask:03o}, TZ={SECOND_TIME_ZONE}); log in {log}")
        run(["cmake", "--preset", preset, "-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON"], clone, log, env=env,
            umask=umask)
        run(["cmake", "--build", "--preset", preset, "--target", "shipped", "-j", jobs], clone, log, env=env,
            umask=umask)
        if packaged:
            run(["cpack"], second_build, log, env=env, umask=umask)
        second = {}
        for name, _ in rows:
            path = second_build / name
            if not path.is_file():
                sys.exit(f"the second build made no {name} in {second_build}")
            second[name] = path.read_bytes()

    failures = []
    for name, step in rows:
        a, b = first[name], second[name]
        offset = first_difference(a, b)
        if offset is None:
            print(f"same  {hashlib.sha256(a).hexdigest()}  {name}")
            continue
        copy = keep / f"second-{name}"
        copy.write_bytes(b)
        at = (f"byte 0x{offset:x}: 0x{a[offset]:02x} in the first build, 0x{b[offset]:02x} in the second"
              if offset < min(len(a), len(b)) else f"byte 0x{offset:x}: one file ends there")
        failures.append(f"{name} ({step}) differs from {at}; sizes {len(a):,} and {len(b):,} bytes.\n"
                        f"      diffoscope {build / name} {copy}")
    if failures:
        sys.exit("not reproducible:\n  " + "\n  ".join(failures))
    shutil.rmtree(keep)
    print(f"{len(rows)} shipped files of the {preset} build are the same in a second build")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    main(*sys.argv[1:])
