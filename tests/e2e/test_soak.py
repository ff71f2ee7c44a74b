"""300 rounds of pressing the button and dismissing the message: exactly one
message each time, nothing piles up, and the program still closes cleanly."""

import unittest

from e2ecase import E2ECase, setUpModule, tearDownModule  # noqa: F401

ROUNDS = 300
WARM_UP = 20  # rounds before the baseline: first use loads code and fonts

# What may grow between the baseline and the end. One leaked bitmap of the
# button's size per click adds about 3.5 MB over the measured rounds, one
# leaked window per click adds 280 windows and a GDI object per click 280
# handles; the reference program stays exactly flat.
WORKING_SET_SLACK = 1536 * 1024
WINDOW_SLACK = 2
GDI_SLACK = 10


def describe(mem, count):
    gui = f"USER {mem['user_objects']}, GDI {mem['gdi_objects']}"
    if mem["user_objects"] == 0 and mem["gdi_objects"] == 0:
        gui += " (GetGuiResources answers 0 under Wine)"
    return (f"working set {mem['working_set'] / 1024:.0f} KiB (peak {mem['peak_working_set'] / 1024:.0f} KiB), "
            f"{gui}, windows {count['all']}, live GDI handles {mem['gdi_table_live']}")


class Soak(E2ECase):

    def test_many_rounds(self):
        self.s.set_ppi(96)
        app = self.launch()
        button = self.the_button(app.main_window())["rect"]
        first = None
        for n in range(1, ROUNDS + 1):
            self.s.click_center(button)
            app.wait_message(f"the message in round {n}")
            shown = app.messages()
            self.assertEqual(len(shown), 1, f"round {n}: expected exactly one message, got {shown}")
            self.s.key("Return" if n % 2 else "Escape")
            app.wait_no_message()
            if n == WARM_UP:
                first = (app.mem(), app.count())
        last = (app.mem(), app.count())
        print(f"\nsoak: after round {WARM_UP}: {describe(*first)}")
        print(f"soak: after round {ROUNDS}: {describe(*last)}")
        problems = []
        grown = last[0]["working_set"] - first[0]["working_set"]
        if grown > WORKING_SET_SLACK:
            problems.append(f"working set grew by {grown / 1024:.0f} KiB")
        if last[1]["all"] - first[1]["all"] > WINDOW_SLACK:
            problems.append(f"windows pile up: {first[1]['all']} -> {last[1]['all']}")
        for kind, slack in (("gdi_table_live", GDI_SLACK), ("user_objects", WINDOW_SLACK), ("gdi_objects", GDI_SLACK)):
            a, b = first[0][kind], last[0][kind]
            if a is not None and b is not None and b - a > slack:
                problems.append(f"{kind} pile up: {a} -> {b}")
        self.assertFalse(problems, "; ".join(problems))
        self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
