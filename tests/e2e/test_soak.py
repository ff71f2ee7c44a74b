"""300 rounds of pressing the button and dismissing the message: exactly one
message each time, nothing piles up, and the program still closes cleanly.

What piling up means is told by the plain-C reference program (bench/reference,
HB_REFERENCE_EXE), which goes through the same rounds in the same test first: whatever Wine
itself keeps while a program opens and closes message boxes, it keeps for the reference
too. The program's working set, windows and live GDI handles may grow from round 20 to
round 300 by no more than the reference's did over the same rounds, plus, for the working
set, one page (4 KiB) a round; windows and handles are exact counts with no margin.
GetGuiResources returns 0 under Wine, so the probe counts the live entries of the
program's GDI handle table. A leak of a window, a handle or a few KiB each round fails."""

import unittest

from e2ecase import E2ECase, outgrown, program, reference_program, setUpModule, tearDownModule  # noqa: F401

ROUNDS = 300
WARM_UP = 20  # rounds before the early measure: first use loads code and fonts

# From round 20 to round 300 the program may grow by no more than the reference does over
# the same rounds, with one margin: its working set may grow by up to one page (4 KiB) a
# round more, 1,120 KiB in all. The windows and the live GDI handles are exact counts and
# may grow by no more than the reference's. In a clean run both programs stay flat (the
# program at 24,112 KiB, 3 windows and 110 live GDI handles; the reference, which loads the
# same icon, at 23,964 KiB, 3 windows and 110 handles), though the working set may move by
# a page. A bitmap of the button's size left behind each click grew the program's working
# set by 2,060 KiB (the reference's by 4) and its live GDI handles by 280; a hidden window
# created each click added 280 windows.
MARGINS = {"working set (KiB)": 4 * (ROUNDS - WARM_UP)}


def figures(mem, count):
    """The figures of one round. GetGuiResources answers 0 under Wine, so the USER and GDI
    object counts stay 0 there; the windows and the live GDI handles are counted instead."""
    found = {"working set (KiB)": mem["working_set"] // 1024, "windows": count["all"],
             "live GDI handles": mem["gdi_table_live"], "USER objects": mem["user_objects"],
             "GDI objects": mem["gdi_objects"]}
    return {name: value for name, value in found.items() if value is not None}


class Soak(E2ECase):

    def soak(self, exe):
        """Runs the rounds on exe and closes it; returns its figures after round WARM_UP
        and after the last round."""
        app = self.launch(exe)
        button = self.the_button(app.main_window())["rect"]
        first = None
        for n in range(1, ROUNDS + 1):
            self.s.click_center(button)
            app.wait_message(f"the message of {exe.name} in round {n}")
            shown = app.messages()
            self.assertEqual(len(shown), 1, f"{exe.name}, round {n}: expected exactly one message, got {shown}")
            self.s.key("Return" if n % 2 else "Escape")
            app.wait_no_message()
            if n == WARM_UP:
                first = figures(app.mem(), app.count())
        last = figures(app.mem(), app.count())
        print(f"\nsoak of {exe.name}: after round {WARM_UP}: {first}")
        print(f"soak of {exe.name}: after round {ROUNDS}: {last}")
        self.close_and_expect(app)
        return first, last

    def test_many_rounds(self):
        self.s.set_ppi(96)
        reference = self.soak(reference_program())
        measured = self.soak(program())
        problems = outgrown(measured, reference, MARGINS)
        self.assertFalse(problems, f"from round {WARM_UP} to round {ROUNDS}, against the reference: "
                         + "; ".join(problems))


if __name__ == "__main__":
    unittest.main()
