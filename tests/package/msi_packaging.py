"""The packaging step that makes the Windows installer, as the installer's tests run it."""

import subprocess
from pathlib import Path


def later(version):
    """The version a later package carries: the last field one higher."""
    fields = version.split(".")
    fields[-1] = str(int(fields[-1]) + 1)
    return ".".join(fields)


def make_package(build, version, folder=None, clock_offset=None):
    """Runs `cpack -G External` in the Windows build `build` for `version`, into `folder` (by
    default the build itself, as a plain `cpack` there does), with the clock moved by
    `clock_offset` (faketime's syntax, e.g. "+86400") for the whole run; returns the path of
    hellobutton-<version>-x64.msi."""
    build = Path(build)
    folder = Path(folder) if folder else build
    command = ["cpack", "-G", "External", "-R", version, "-B", str(folder)]
    if clock_offset:
        command = ["faketime", "-f", clock_offset] + command
    subprocess.run(command, cwd=build, check=True, stdout=subprocess.DEVNULL)
    msi = folder / f"hellobutton-{version}-x64.msi"
    if not msi.is_file():
        raise AssertionError(f"{' '.join(command)} made no {msi}")
    return msi
