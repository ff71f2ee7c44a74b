"""Makes the zip a Windows user receives and checks that it holds the built executable,
the README and the licence, unchanged, at its top level."""

import subprocess
import sys
import zipfile
from pathlib import Path


def main(build_dir, source_dir):
    build, source = Path(build_dir), Path(source_dir)
    subprocess.run(["cpack", "-G", "ZIP"], cwd=build, check=True, stdout=subprocess.DEVNULL)
    zips = sorted(build.glob("hellobutton-*-win64.zip"))
    if not zips:
        sys.exit("cpack made no hellobutton-*-win64.zip in " + str(build))
    with zipfile.ZipFile(zips[-1]) as z:
        names = sorted(z.namelist())
        expected = {"hellobutton.exe": build / "hellobutton.exe", "README.md": source / "README.md",
                    "LICENSE": source / "LICENSE"}
        if names != sorted(expected):
            sys.exit(f"{zips[-1].name}: holds {names}, expected {sorted(expected)}")
        for name, original in expected.items():
            if z.read(name) != original.read_bytes():
                sys.exit(f"{zips[-1].name}: {name} differs from {original}")
    print(f"{zips[-1].name}: {', '.join(names)}")


if __name__ == "__main__":
    main(*sys.argv[1:3])
