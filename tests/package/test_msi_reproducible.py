"""Two packagings of one build give the same installer, byte for byte, though the clock and
the packed files' times differ between them; its summary carries the commit's time, and a
package of another version has another package code.

Environment (CTest sets it; see cmake/msi.cmake): HB_BUILD (the Windows build), HB_VERSION,
HB_EXE (the program the build made) and HB_SOURCE_DATE_EPOCH (the time the build stamps, the
last commit's unless SOURCE_DATE_EPOCH said otherwise).
"""

import datetime
import os
import shutil
import time
import unittest
from pathlib import Path

import olefile  # python3-olefile: reads the summary information of an OLE compound file (an MSI)

from msi_packaging import later, make_package

BUILD = Path(os.environ.get("HB_BUILD", ""))
VERSION = os.environ.get("HB_VERSION", "")
WORK = BUILD / "msi-reproducible"
A_DAY = 24 * 3600


def summary(msi):
    with olefile.OleFileIO(str(msi)) as ole:
        meta = ole.get_metadata()
    return {"subject": meta.subject, "author": meta.author, "template": meta.template,
            "package code": meta.revision_number, "created": meta.create_time, "saved": meta.last_saved_time}


class ReproducibleInstaller(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        for name, value in (("HB_BUILD", str(BUILD)), ("HB_VERSION", VERSION), ("HB_EXE", os.environ.get("HB_EXE"))):
            if not value or value == ".":
                raise RuntimeError(f"{name} is not set: run this test through `ctest --preset windows`")
        shutil.rmtree(WORK, ignore_errors=True)
        # The build's own packaging, and another a day later by the clock with the program's
        # file time moved too: neither may reach the package.
        cls.first = make_package(BUILD, VERSION)
        now = time.time()
        os.utime(os.environ["HB_EXE"], (now, now))
        cls.second = make_package(BUILD, VERSION, WORK / "later-clock", clock_offset=f"+{A_DAY}")
        cls.other_version = later(VERSION)
        cls.other = make_package(BUILD, cls.other_version, WORK / "other-version")

    def test_two_packagings_give_the_same_bytes(self):
        self.assertEqual(summary(self.first), summary(self.second), "the two packages' summaries")
        self.assertTrue(self.first.read_bytes() == self.second.read_bytes(),
                        f"{self.first} and {self.second} differ (diffoscope shows where)")

    def test_summary_carries_the_commit_time(self):
        epoch = os.environ.get("HB_SOURCE_DATE_EPOCH")
        if not epoch:
            self.skipTest("this build has no commit time to stamp (no SOURCE_DATE_EPOCH, no git)")
        info = summary(self.first)
        commit_time = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).replace(tzinfo=None)
        self.assertEqual((info["created"], info["saved"]), (commit_time, commit_time), "the summary's times")
        self.assertEqual(info["template"], b"x64;1033", "platform and language")
        self.assertRegex(info["package code"], rb"^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$")

    def test_another_version_is_another_package(self):
        this, that = summary(self.first), summary(self.other)
        self.assertNotEqual(this["package code"], that["package code"], "two versions share a package code")
        self.assertEqual(that["subject"], f"Hello Button {self.other_version}".encode())


if __name__ == "__main__":
    unittest.main()
