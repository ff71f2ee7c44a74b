"""300 rounds of pressing the button and dismissing the message: exactly one message
each time, nothing piles up in the program's memory or in the X server, and the
program still closes cleanly."""

import unittest

from e2ecase import E2ECase, find_all, setUpModule, tearDownModule, wait_for  # noqa: F401

ROUNDS = 300
WARM_UP = 20  # rounds before the baseline: the first messages load fonts, themes and code

# What may grow between the baseline and the end. The program's resident size grows by a
# few hundred KiB between round 20 and round 300 (372 KiB in one run here) and not at all
# from round 100 to round 1000 (measured here); a message dialog, a CSS provider or a
# pixbuf left behind each round adds more than 1 MiB over the measured rounds. X resources come back exactly, with one exception: XRender pictures. A plain
# GTK program that opens and closes the same message (Python, GtkMessageDialog) also
# gains pictures for its first few hundred messages, from 60-90 to a level of about 270
# that it keeps after round 800, as does this program (263 after round 1000): cairo's and
# GTK's caches, not ours. So pictures are held to that level, which one picture leaked
# each round would pass by round 300, and everything else to its baseline.
RSS_SLACK_KIB = 1024
X_RESOURCE_SLACK = 2
PICTURE_LEVEL = 300


class Soak(E2ECase):

    def measure(self, app):
        return app.rss_kib(), app.x_resources()

    def test_many_rounds(self):
        self.d.set_ppi(96)
        app = self.launch()
        button = app.to_screen(app.main_window(), self.the_button(app.tree())["window"])
        first = None
        for n in range(1, ROUNDS + 1):
            self.d.click(*button)
            app.wait_dialog(f"the message in round {n}")
            shown = app.dialogs()
            self.assertEqual(len(shown), 1, f"round {n}: expected exactly one message, got {shown}")
            if n % 50 == 1:
                tree = app.tree()
                self.assertEqual(len(find_all(tree, "alert")), 1, f"round {n}: messages in the accessibility tree")
            self.d.key("Return" if n % 2 else "Escape")
            app.wait_no_dialog(f"the message to close in round {n}")
            wait_for(f"the window to be active again after round {n}", lambda: self.d.x.active() == app.main)
            if n == WARM_UP:
                self.wait_button_focused(app, f"the focus back on the button after round {n}")
                first = self.measure(app)
        self.wait_button_focused(app, "the focus back on the button after the last round")
        last = self.measure(app)
        self.d.move_away()
        self.d.screenshot(f"soak-after-{ROUNDS}-rounds.png", app.main_window()["frame"])
        print(f"\nsoak: after round {WARM_UP}: RSS {first[0]} KiB, X resources {first[1]}")
        print(f"soak: after round {ROUNDS}: RSS {last[0]} KiB, X resources {last[1]}")
        problems = []
        if last[0] - first[0] > RSS_SLACK_KIB:
            problems.append(f"resident memory grew by {last[0] - first[0]} KiB")
        for kind in sorted(set(first[1]) | set(last[1])):
            a, b = first[1].get(kind, 0), last[1].get(kind, 0)
            if b > (PICTURE_LEVEL if kind == "PICTURE" else a + X_RESOURCE_SLACK):
                problems.append(f"X resources of kind {kind} pile up: {a} -> {b}")
        self.assertFalse(problems, "; ".join(problems))
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window after the rounds")
        self.assert_finalised(app)


if __name__ == "__main__":
    unittest.main()
