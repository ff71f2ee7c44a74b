"""Start-up costs nothing needless: the program writes no file, has no way of its own to
write the registry (it reads one value there, the user's light or dark choice), and starts no thread beyond those Wine starts for any GUI program.
What Wine itself does is told apart by starting the plain-C reference program the same
way in the same prefix. Wine's loader trace (WINEDEBUG=+loaddll) shows that shell32,
which splits a wide command line, is loaded only by a start with arguments."""

import os
import tempfile
import unittest
from pathlib import Path

from e2ecase import E2ECase, program, reference_program, setUpModule, tearDownModule  # noqa: F401


# What libssp, linked in for the stack protector, imports to seed its canary at start-up.
STACK_PROTECTOR_SEED = ["CryptAcquireContextA", "CryptGenRandom", "CryptReleaseContext"]


def files_under(root):
    """Every file with its size and modification time. The registry files at the top are
    left out: the wineserver, not a program, writes them when it saves its registry."""
    found = {}
    for directory, _, names in os.walk(root):
        for name in names:
            path = Path(directory, name)
            if path.parent == root and path.suffix == ".reg":
                continue
            try:
                st = path.lstat()
            except FileNotFoundError:
                continue
            found[str(path.relative_to(root))] = (st.st_size, st.st_mtime_ns)
    return found


class StartupCosts(E2ECase):

    def start_and_close(self, exe):
        """Starts exe, counts its threads once it is input-idle, closes it; returns the
        files it changed or added in the prefix and the thread count."""
        root = self.s.prefix.path
        before = files_under(root)
        app = self.launch(exe)
        threads = len(os.listdir(f"/proc/{app.proc.pid}/task"))
        self.close_and_expect(app)
        after = files_under(root)
        changed = {name for name, stamp in after.items() if before.get(name) != stamp}
        return changed, threads

    def test_no_file_and_no_extra_thread_at_start_up(self):
        reference_files, reference_threads = self.start_and_close(reference_program())
        files, threads = self.start_and_close(program())
        print(f"threads once input-idle: hellobutton {threads}, reference {reference_threads}; "
              f"files changed: hellobutton {sorted(files) or 'none'}, reference {sorted(reference_files) or 'none'}")
        self.assertEqual(files - reference_files, set(), "files written by the program at start-up")
        self.assertLessEqual(threads, reference_threads, "threads beyond those of the reference program")

    def test_shell32_is_loaded_only_to_split_arguments(self):
        # The system's split of the wide command line lives in shell32, which would cost
        # every start most of a megabyte: a start without arguments leaves it unloaded.
        # Wine's loader names every module it loads and unloads (WINEDEBUG=+loaddll).
        for args, loaded in (((), False), (("--no-such-option", "second"), True)):
            with self.subTest(args=args), tempfile.TemporaryDirectory(prefix="hb-e2e-") as tmp:
                err = Path(tmp) / "stderr"
                app = self.launch(program(), args=args, env={"WINEDEBUG": "+loaddll"}, stderr=err)
                self.close_and_expect(app)
                lines = [line for line in err.read_text(errors="replace").splitlines()
                         if "loaddll" in line and "shell32.dll" in line.lower()]
                self.assertTrue([line for line in err.read_text(errors="replace").splitlines() if "loaddll" in line],
                                "Wine's loader reported no module at all: the check proves nothing")
                self.assertEqual(bool(lines), loaded, f"shell32's loading with arguments {args}: {lines}")

    def test_no_registry_function_is_imported(self):
        import pefile  # Debian's python3-pefile
        pe = pefile.PE(str(program()), fast_load=True)
        pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
        imports = {entry.dll.decode().lower(): [i.name.decode() for i in entry.imports if i.name]
                   for entry in pe.DIRECTORY_ENTRY_IMPORT}
        # advapi32 holds the registry functions, and the program takes nothing from it but the
        # random numbers that seed the stack protector's canary (GCC's libssp) and the one
        # read of the user's light or dark choice (RegGetValueW opens, reads and closes in
        # one call, and cannot write).
        self.assertEqual(sorted(imports.get("advapi32.dll", [])), sorted(STACK_PROTECTOR_SEED + ["RegGetValueW"]),
                         "functions taken from advapi32.dll, the registry's DLL")
        registry = [f"{dll}!{name}" for dll, names in imports.items() for name in names if name.startswith(("RegCreate", "RegSet", "RegDelete", "RegOpen", "RegSave", "RegRestore", "RegLoad", "RegCopy", "RegRename"))]
        self.assertEqual(registry, [], "registry functions imported")


if __name__ == "__main__":
    unittest.main()
