"""`./run.sh --linux` shows the program in the session it is started in: a Wayland session
(WAYLAND_DISPLAY, also with a DISPLAY beside it), else an X display (DISPLAY), and outside
any on a private desktop with its two screenshots; each ends with exit code 0. The command
run.sh ends in, `harness.py show`, is started here the way run.sh starts it, with the
environment of each kind of session; the desktop's Wayland session stands in for a
person's, and its X server for a person's X display."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import harness
from e2ecase import (WaylandCase, find_all, program, set_up_wayland_module as setUpModule,  # noqa: F401
                     tearDownModule, wait_for)

HARNESS = Path(harness.__file__).resolve()


class ShowCommand(WaylandCase):

    def show(self, env, shots):
        """Starts `harness.py show` on the program, as run.sh does, with `env`."""
        proc = subprocess.Popen([sys.executable, "-B", str(HARNESS), "show", str(program()), "--screenshots",
                                 str(shots), "--ppi", "120"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=str(HARNESS.parent))
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.communicate()))
        return proc

    def finish(self, proc):
        out, err = proc.communicate(timeout=60)
        out, err = out.decode(errors="replace"), err.decode(errors="replace")
        self.assertEqual(proc.returncode, 0, f"harness.py show failed: {err[-2000:]!r}")
        return out, err

    def close_on_wayland(self):
        """Finds the program's window in the Wayland session and clicks its close button."""
        window = wait_for("the program's window in the Wayland session",
                          lambda: next((w for w in self.d.compositor.windows() if w["title"] == "Form1"), None),
                          timeout=20)
        pyatspi = harness.atspi()

        def tree():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.get_process_id() == window["pid"]:
                    t = harness.snapshot(a)
                    return t if find_all(t, "push button", "Close", showing=True) else None
            return None
        close = find_all(wait_for("the program's window in the accessibility tree", tree), "push button", "Close")[0]
        x, y, w, h = close["window"]
        self.d.click(window["rect"][0] + x + w // 2, window["rect"][1] + y + h // 2)
        return window

    def close_on_x(self):
        """Finds the program's window on the X display and asks it to close."""
        x = self.d.x
        window = wait_for("the program's window on the X display",
                          lambda: next((w for w in x.shown_toplevels() if x.title(w) == "Form1"), None), timeout=20)
        self.assertEqual([w for w in self.d.compositor.windows() if w["title"] == "Form1"], [],
                         "the program showed in the Wayland session too")
        x.ask_to_close(window)

    def test_in_each_kind_of_session(self):
        wayland = self.d.wayland_env()
        x = self.d.program_env()
        x.pop("WAYLAND_DISPLAY", None)
        both = dict(wayland, DISPLAY=x["DISPLAY"])
        table = [
            ("a Wayland session", wayland, "the Wayland session", self.close_on_wayland),
            ("an X display", x, "the X display", self.close_on_x),
            # A Wayland desktop runs an X server for older programs beside it, and says so
            # in DISPLAY: GTK still prefers Wayland there.
            ("a Wayland session with an X display beside it", both, "the Wayland session", self.close_on_wayland),
        ]
        for what, env, where, close in table:
            with self.subTest(what), tempfile.TemporaryDirectory(prefix="hb-show-") as shots:
                proc = self.show(env, shots)
                close()
                out, err = self.finish(proc)
                self.assertIn(f"in {where}", err, "where the command said it showed the program")
                self.assertEqual(out.splitlines(), ["exit code: 0"], "what the command printed")
                self.assertEqual(os.listdir(shots), [], "screenshots of a program a person is using")

    def test_outside_any_session(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("DISPLAY", "WAYLAND_DISPLAY"))}
        with tempfile.TemporaryDirectory(prefix="hb-show-") as shots:
            out, err = self.finish(self.show(env, shots))
            paths = re.findall(r"^screenshot: (.+)$", out, re.M)
            self.assertEqual([Path(p).name for p in paths], ["linux-window.png", "linux-message.png"], out)
            self.assertTrue(all(Path(p).is_file() and Path(p).parent == Path(shots) for p in paths), paths)
            self.assertEqual(out.splitlines()[-1], "exit code: 0", out)


if __name__ == "__main__":
    unittest.main()
