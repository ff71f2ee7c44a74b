"""300 rounds of pressing the button and dismissing the message: exactly one
message each time, nothing piles up, and the program still closes cleanly."""

import unittest

from e2ecase import E2ECase, grown, setUpModule, tearDownModule  # noqa: F401

ROUNDS = 300
WARM_UP = 20  # rounds before the early measure: first use loads code and fonts

# How much each figure may grow from round 20 to round 300, as a share of what it was at
# round 20; the program stays exactly flat here (a working set of 22,912 KiB, 3 windows and
# 110 live GDI handles in one run). A bitmap of the button's size left behind each click
# grew the working set by 9% and the live GDI handles by 280; one leaked window per click
# adds 280 windows.
GROWTH_LIMITS = {"working set (KiB)": 0.05, "windows": 0.5, "live GDI handles": 0.1,
                 "USER objects": 0.5, "GDI objects": 0.1}


def figures(mem, count):
    """The figures of one round. GetGuiResources answers 0 under Wine, so the USER and GDI
    object counts stay 0 there; the windows and the live GDI handles are counted instead."""
    found = {"working set (KiB)": mem["working_set"] // 1024, "windows": count["all"],
             "live GDI handles": mem["gdi_table_live"], "USER objects": mem["user_objects"],
             "GDI objects": mem["gdi_objects"]}
    return {name: value for name, value in found.items() if value is not None}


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
                first = figures(app.mem(), app.count())
        last = figures(app.mem(), app.count())
        print(f"\nsoak: after round {WARM_UP}: {first}")
        print(f"soak: after round {ROUNDS}: {last}")
        problems = grown(first, last, GROWTH_LIMITS)
        self.assertFalse(problems, f"from round {WARM_UP} to round {ROUNDS}: " + "; ".join(problems))
        self.close_and_expect(app)


if __name__ == "__main__":
    unittest.main()
