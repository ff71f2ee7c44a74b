"""300 rounds of pressing the button and dismissing the message: exactly one message
each time, nothing piles up in the program's memory or in the X server, and the
program still closes cleanly.

What piling up means is told by the plain GTK reference program (bench/gtk_reference,
HB_REFERENCE_EXE), which goes through the same rounds in the same test first: whatever GTK,
cairo, the accessibility bridge and the X server keep while a program opens and closes
messages, they keep for the reference too. The program's resident memory and each kind of
X resource (the X-Resource extension's counts) may grow from round 20 to round 300 by no
more than the reference's did over the same rounds, plus a margin for memory of one page
(4 KiB) a round and for XRender pictures, which GTK's caches fill in any GTK program, of
half a picture a round. Every other kind of X resource is an exact count, with no margin.
A leak of a window, a pixmap or a few KiB each round fails."""

import unittest

from e2ecase import (E2ECase, find_all, outgrown, program, reference_program, setUpModule,  # noqa: F401
                     tearDownModule, wait_for)

ROUNDS = 300
WARM_UP = 20  # rounds before the early measure: the first messages load fonts, themes and code

# From round 20 to round 300 the program may grow by no more than the reference does over
# the same rounds, plus a margin for what two GTK programs do not do alike:
# - Resident memory: up to one page (4 KiB) a round more, 1,120 KiB in all. GTK's caches
#   keep filling until about round 100 in both programs, by 200 to 600 KiB from round 20,
#   and in six runs the program's growth and the reference's differed by -196 to +372 KiB.
#   A 48-pixel pixbuf left behind each round grew the program by 2,408 KiB (the reference
#   by 236); a message dialog kept (hidden) each round by 21,680 KiB (the reference by 304).
# - XRender pictures: up to half a picture a round more, 140 in all. cairo's and GTK's
#   caches gain pictures in any GTK program for the first few hundred messages, towards a
#   level of about 230 to 260 here: 101 to 173 of them from round 20 to round 300, the
#   program's and the reference's growth differing by -19 to +58 in one run. A solid-fill
#   picture left behind each round grew the program's pictures by 393 (the reference's by
#   127); the kept dialog by 687 (the reference's by 136).
# Every other kind of X resource is an exact count and may grow by no more than the
# reference's, which keeps them all flat: the kept dialog added 560 windows, pixmaps, input
# clients and sync counters and 280 shape-event selections.
MARGINS = {"resident memory (KiB)": 4 * (ROUNDS - WARM_UP), "X resources: PICTURE": (ROUNDS - WARM_UP) // 2}


class Soak(E2ECase):

    def measure(self, app):
        figures = {f"X resources: {kind}": n for kind, n in app.x_resources().items()}
        figures["resident memory (KiB)"] = app.rss_kib()
        return figures

    def soak(self, exe):
        """Runs the rounds on exe, which stays open; returns it and its figures after round
        WARM_UP and after the last round."""
        app = self.launch(exe)
        button = app.to_screen(app.main_window(), self.the_button(app.tree())["window"])
        first = None
        for n in range(1, ROUNDS + 1):
            self.d.click(*button)
            app.wait_dialog(f"the message of {exe.name} in round {n}")
            shown = app.dialogs()
            self.assertEqual(len(shown), 1, f"{exe.name}, round {n}: expected exactly one message, got {shown}")
            if n % 50 == 1:
                tree = app.tree()
                self.assertEqual(len(find_all(tree, "alert")), 1, f"{exe.name}, round {n}: messages in the "
                                 "accessibility tree")
            self.d.key("Return" if n % 2 else "Escape")
            app.wait_no_dialog(f"the message of {exe.name} to close in round {n}")
            wait_for(f"the window of {exe.name} to be active again after round {n}",
                     lambda: self.d.x.active() == app.main)
            if n == WARM_UP:
                self.wait_button_focused(app, f"the focus back on the button of {exe.name} after round {n}")
                first = self.measure(app)
        self.wait_button_focused(app, f"the focus back on the button of {exe.name} after the last round")
        last = self.measure(app)
        print(f"\nsoak of {exe.name}: after round {WARM_UP}: {first}")
        print(f"soak of {exe.name}: after round {ROUNDS}: {last}")
        return app, (first, last)

    def test_many_rounds(self):
        self.d.set_ppi(96)
        # The reference goes first. The first GTK program on a display also sets up OpenGL
        # once, to choose its visuals, which maps some 55 MiB of Mesa and LLVM for good, and
        # leaves its choice on the root window (GDK_VISUALS) for every later program: the
        # reference pays that, and the soak compares growth, not size.
        reference_app, reference = self.soak(reference_program())
        self.d.wm_close(reference_app.main)
        self.assert_exit(reference_app, 0, "closing the reference's window after the rounds")
        app, measured = self.soak(program())
        self.d.move_away()
        self.d.screenshot(f"soak-after-{ROUNDS}-rounds.png", app.main_window()["frame"])
        problems = outgrown(measured, reference, MARGINS)
        self.assertFalse(problems, f"from round {WARM_UP} to round {ROUNDS}, against the reference: "
                         + "; ".join(problems))
        self.d.wm_close(app.main)
        self.assert_exit(app, 0, "closing the window after the rounds")
        self.assert_finalised(app)


if __name__ == "__main__":
    unittest.main()
