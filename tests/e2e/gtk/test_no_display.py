"""With neither a Wayland nor an X display reachable the program cannot show anything: it
ends with exit code 217 and says on its standard error what it tried, naming both
WAYLAND_DISPLAY and DISPLAY as it found them, without a crash or a library's warning. The
variables are unset, or name a socket and an X display that are not there.

Each run has a private, empty runtime folder (XDG_RUNTIME_DIR), so that GTK finds no
"wayland-0" socket there either, the name it tries when WAYLAND_DISPLAY is unset."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from e2ecase import program
from harness import WARNING_LINE
from desktop import FOREIGN_VARIABLES

# What the program was never given: a display of any kind, or a bus to look for one on.
WITHHELD = FOREIGN_VARIABLES + ("DISPLAY",)

# The error's end, after what was tried.
NEEDS_A_DESKTOP = "the program needs a graphical desktop"


def unused_x_display():
    """An X display number with no server: no lock file and no socket."""
    for n in range(190, 290):
        if not Path(f"/tmp/.X{n}-lock").exists() and not Path(f"/tmp/.X11-unix/X{n}").exists():
            return f":{n}"
    raise AssertionError("no free X display number between :190 and :289")


class StartWithoutAnyDisplay(unittest.TestCase):
    maxDiff = None

    def start(self, env):
        """Runs the program with only `env` for a desktop; returns (exit code, standard
        error, diagnostic log)."""
        with tempfile.TemporaryDirectory(prefix="hb-no-display-") as tmp:
            runtime = Path(tmp) / "runtime"
            runtime.mkdir(mode=0o700)
            log = Path(tmp) / "log"
            run_env = {k: v for k, v in os.environ.items() if not k.startswith(WITHHELD)}
            run_env.update(XDG_RUNTIME_DIR=str(runtime), G_DEBUG="fatal-criticals", **env)
            r = subprocess.run([str(program()), f"--debug-log={log}"], env=run_env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
            return r.returncode, r.stderr.decode(errors="replace"), log.read_text(errors="replace").splitlines()

    def test_says_what_it_tried(self):
        x = unused_x_display()
        table = [
            # (what the environment says, variables, what the message must name)
            ("nothing", {}, ["Wayland (WAYLAND_DISPLAY unset)", "X11 (DISPLAY unset"]),
            ("displays that are not there", {"WAYLAND_DISPLAY": "hb-no-compositor", "DISPLAY": x},
             ["Wayland (WAYLAND_DISPLAY=hb-no-compositor)", f"X11 (DISPLAY={x}"]),
            ("a Wayland socket by full path", {"WAYLAND_DISPLAY": "/nonexistent/wayland-9"},
             ["Wayland (WAYLAND_DISPLAY=/nonexistent/wayland-9)", "X11 (DISPLAY unset"]),
            ("a back-end order, and no display", {"GDK_BACKEND": "wayland,x11"},
             ["WAYLAND_DISPLAY unset", "DISPLAY unset", "GDK_BACKEND=wayland,x11"]),
        ]
        for what, env, named in table:
            with self.subTest(what):
                code, stderr, log = self.start(env)
                self.assertEqual(code, 217, f"exit code; standard error: {stderr!r}")
                lines = stderr.splitlines()
                self.assertEqual(len(lines), 1, f"one line of error, no more: {stderr!r}")
                self.assertTrue(lines[0].startswith("cannot open a display: tried "), lines[0])
                self.assertTrue(lines[0].endswith(NEEDS_A_DESKTOP), lines[0])
                for part in named:
                    self.assertIn(part, lines[0])
                self.assertEqual([line for line in lines if WARNING_LINE.search(line)], [], "library warnings")
                self.assertIn(f"back-end failed to start: {lines[0]}", log, "the diagnostic log's account")
                self.assertEqual(log[-1:], ["free screen object"], "the program ended in order")


if __name__ == "__main__":
    unittest.main()
