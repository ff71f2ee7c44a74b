"""The suite tests the product and nothing else: when the build has no
hellobutton target, the tests that start the program fail instead of passing
on a stand-in such as the plain-C reference program. Needs no display."""

import os
import tempfile
import unittest
from pathlib import Path
from unittest import mock

import e2ecase
import harness


class ProgramUnderTest(unittest.TestCase):

    def test_ctest_hands_the_suite_the_product(self):
        if "HB_EXE" not in os.environ:
            self.skipTest("HB_EXE is not set: this run does not come from CTest")
        value = os.environ["HB_EXE"]
        self.assertTrue(value, "CTest hands the suite no program: the build has no hellobutton target")
        self.assertEqual(Path(value).name.lower(), "hellobutton.exe", "the program under test is not the product")
        reference = os.environ.get("HB_REFERENCE_EXE")
        if reference:
            self.assertNotEqual(Path(value).resolve(), Path(reference).resolve(), "the reference program stands in")

    def test_choice_of_program(self):
        with tempfile.TemporaryDirectory(prefix="hb-e2e-choice-") as tmp:
            default = Path(tmp) / "hellobutton.exe"
            default.write_bytes(b"MZ")
            chosen = Path(tmp) / "chosen.exe"
            chosen.write_bytes(b"MZ")
            rows = [
                # HB_EXE (None: not set), the program chosen (None: an error)
                (None, default),
                ("", None),  # set by CTest for a build without the target: no fallback to a stale default
                (str(chosen), chosen),
                (str(Path(tmp) / "missing.exe"), None),
            ]
            for value, expected in rows:
                with self.subTest(HB_EXE=value):
                    environment = {k: v for k, v in os.environ.items() if k != "HB_EXE"}
                    if value is not None:
                        environment["HB_EXE"] = value
                    with mock.patch.dict(os.environ, environment, clear=True), \
                            mock.patch.object(harness, "DEFAULT_BUILD", Path(tmp)):
                        if expected is None:
                            with self.assertRaises(harness.HarnessError):
                                e2ecase.program()
                        else:
                            self.assertEqual(e2ecase.program(), expected)


if __name__ == "__main__":
    unittest.main()
