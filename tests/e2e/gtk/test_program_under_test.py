"""Which programs the suite starts: the product, named by HB_EXE, is required, and a run
without it fails; the cases of a test-only build skip, naming its variable, when it is not
set (a module run by hand), and CTest sets every one of them, so that none skips there.
Needs no display."""

import os
import tempfile
import unittest
from pathlib import Path
from unittest import mock

import e2ecase

# Each test-only build's variable and the function that finds it.
TEST_BUILDS = {
    "HB_NORES_EXE": e2ecase.nores_program,
    "HB_BUTTONFONT_EXE": e2ecase.buttonfont_program,
    "HB_ACCESSKEY_EXE": e2ecase.accesskey_program,
    "HB_LATIN1CAPTION_EXE": e2ecase.latin1caption_program,
    "HB_SEAM_EXE": e2ecase.seam_program,
    "HB_RULES_EXE": e2ecase.rules_program,
}


class ProgramUnderTest(unittest.TestCase):

    def test_ctest_names_every_program(self):
        if "HB_EXE" not in os.environ:
            self.skipTest("HB_EXE is not set: this run does not come from CTest")
        self.assertEqual(Path(os.environ["HB_EXE"]).name, "hellobutton", "the program under test is not the product")
        for variable in TEST_BUILDS:
            with self.subTest(variable=variable):
                self.assertTrue(os.environ.get(variable), f"CTest does not set {variable}: its cases would skip")

    def test_choice_of_program(self):
        with tempfile.TemporaryDirectory(prefix="hb-e2e-choice-") as tmp:
            there = Path(tmp) / "program"
            there.write_bytes(b"\x7fELF")
            missing = str(Path(tmp) / "missing")
            # (variable, its value (None: not set), what follows: a path, "skip" or "error")
            rows = [("HB_EXE", None, "error"), ("HB_EXE", "", "error"), ("HB_EXE", missing, "error"),
                    ("HB_EXE", str(there), there)]
            for variable in TEST_BUILDS:
                rows += [(variable, None, "skip"), (variable, "", "skip"), (variable, missing, "error"),
                         (variable, str(there), there)]
            for variable, value, expected in rows:
                with self.subTest(variable=variable, value=value):
                    find = TEST_BUILDS.get(variable, e2ecase.program)
                    environment = {k: v for k, v in os.environ.items() if k != variable}
                    if value is not None:
                        environment[variable] = value
                    with mock.patch.dict(os.environ, environment, clear=True):
                        if expected == "skip":
                            with self.assertRaisesRegex(unittest.SkipTest, f"^{variable} is not set"):
                                find()
                        elif expected == "error":
                            with self.assertRaisesRegex(e2ecase.HarnessError, variable):
                                find()
                        else:
                            self.assertEqual(find(), expected)


if __name__ == "__main__":
    unittest.main()
