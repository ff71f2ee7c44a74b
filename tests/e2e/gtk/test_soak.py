"""300 rounds of pressing the button and dismissing the message: exactly one message
each time, nothing piles up in the program's memory or in the X server, and the
program still closes cleanly."""

import unittest

from e2ecase import E2ECase, find_all, grown, setUpModule, tearDownModule, wait_for  # noqa: F401

ROUNDS = 300
WARM_UP = 20  # rounds before the early measure: the first messages load fonts, themes and code

# How much each figure may grow from round 20 to round 300, as a share of what it was at
# round 20: a leak of anything each round grows it by more. Resident memory (about 84 MiB
# here, with the accessibility bridge) grows by 0.5% to 0.8% (not at all from round 100 to
# round 1000); a 48-pixel pixbuf left behind each round grew it by 3.3%, a message dialog
# kept each round by 26%, and the dialog also left 560 windows and pixmaps in the X server.
# X resources come back exactly, with one exception: XRender pictures. A plain GTK program
# that opens and closes the same message (Python, GtkMessageDialog) also gains pictures for
# its first few hundred messages, from 60-90 to a level of about 270 that it keeps after
# round 800, as does this program (50 to 66 at round 20, 136 to 141 at round 300, 263 at
# round 1000): cairo's and GTK's caches, not ours. One picture leaked each round adds 280.
GROWTH_LIMITS = {"resident memory (KiB)": 0.012, "X resources: PICTURE": 3.0}
X_RESOURCE_GROWTH = 0.5  # every other kind of X resource


class Soak(E2ECase):

    def measure(self, app):
        figures = {f"X resources: {kind}": n for kind, n in app.x_resources().items()}
        figures["resident memory (KiB)"] = app.rss_kib()
        return figures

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
        print(f"\nsoak: after round {WARM_UP}: {first}")
        print(f"soak: after round {ROUNDS}: {last}")
        problems = grown(first, last, GROWTH_LIMITS, default=X_RESOURCE_GROWTH)
        self.assertFalse(problems, f"from round {WARM_UP} to round {ROUNDS}: " + "; ".join(problems))
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window after the rounds")
        self.assert_finalised(app)


if __name__ == "__main__":
    unittest.main()
