"""Tests pages.py's regenerating and checking on a small project of its own.

    pages_test.py [unittest options]

A page with one generated region, its fragment made by the build or staged
by regenerating: after `write`, `check` in the same build passes; a missing
fragment fails, and the command the message names is one that makes it.
"""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PAGES = Path(__file__).resolve().parent / "pages.py"
PAGE = "# Toy\n\n<!-- generated: toy table -->\n{region}<!-- end -->\n"


class PagesTest(unittest.TestCase):

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="pages é "))
        self.addCleanup(shutil.rmtree, self.folder)
        self.root, self.build = self.folder / "root", self.folder / "build"
        self.staged = self.build / "docs" / "staged"
        self.root.mkdir()
        (self.root / "README.md").write_text(PAGE.format(region="old\n"))

    def pages(self, *command):
        return subprocess.run(
            [sys.executable, "-B", PAGES, "--root", self.root, "--build",
             self.build, *command], capture_output=True, text=True,
            check=False)

    def fragment(self, folder, text):
        path = folder / "toy" / "table.md"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def test_regenerate_then_check(self):
        # (case, the fragment the build made before, if any)
        cases = [("no fragment built before", None),
                 ("the build's fragment older", "older\n")]
        for case, built in cases:
            with self.subTest(case=case):
                shutil.rmtree(self.build, ignore_errors=True)
                if built:
                    self.fragment(self.build / "docs" / "fragments", built)
                self.fragment(self.staged / "fragments", "new\n")
                written = self.pages("write", "--staged", self.staged,
                                     "README.md")
                self.assertEqual(written.returncode, 0, written.stdout)
                self.assertEqual((self.root / "README.md").read_text(),
                                 PAGE.format(region="new\n"))
                checked = self.pages("check", "README.md")
                self.assertEqual(checked.returncode, 0, checked.stdout)

    def test_a_missing_fragment_names_what_makes_it(self):
        checked = self.pages("check", "README.md")
        self.assertEqual(checked.returncode, 1)
        self.assertIn("no fragment", checked.stdout)
        # The command named builds this very build folder, whose targets
        # write the fragments; regenerating would not write them here.
        self.assertIn(f"build it with: cmake --build '{self.build}'",
                      checked.stdout)
        self.assertNotIn("regenerate", checked.stdout)
        written = self.pages("write", "--staged", self.staged, "README.md")
        self.assertEqual(written.returncode, 1)
        self.assertNotIn("cmake --build", written.stdout)
        self.assertEqual((self.root / "README.md").read_text(),
                         PAGE.format(region="old\n"))


if __name__ == "__main__":
    unittest.main()
