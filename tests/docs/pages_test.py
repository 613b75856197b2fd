"""Tests pages.py's regenerating and checking on a small project of its own.

    pages_test.py [unittest options]

A page with one generated region, its fragment made by the build or staged
by regenerating: after `write`, `check` in the same build passes; a missing
fragment fails, and the command the message names is one that makes it. A
region of the designs' snippets: each design's, in designs.json's order; a
snippet changed makes the page stale; a marker missing is named in one line.
"""

import json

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

    def designs(self, mains):
        """A page of one `designs` region over the designs MAINS, {name:
        its main.cpp}, in that order; returns `check`'s run on it."""
        self.build.mkdir(exist_ok=True)
        (self.build / "designs.json").write_text(json.dumps(
            {"designs": [{"name": name} for name in mains]}))
        for name, main in mains.items():
            (self.root / name).mkdir(exist_ok=True)
            readme = self.root / name / "README.md"
            readme.write_text(f"# {name}: a {name}\n")
            (self.root / name / "main.cpp").write_text(main)
        return self.pages("check", "README.md")

    def test_the_designs_snippets(self):
        main = ("int main() {{\n  // snippet five: the fifth\n  {code}\n"
                "  // end snippet five\n}}\n")
        shown = "**[{0}]({0}/README.md)**: a {0}.\n```cpp\n{1}\n```\n"
        page = ("<!-- generated: designs five -->\n" +
                shown.format("b", "int b = 5;") + "\n" +
                shown.format("a", "int a = 5;") + "<!-- end -->\n")
        (self.root / "README.md").write_text(page)
        # (case, each design's main.cpp, whether the page is up to date,
        # what check's output holds)
        cases = [
            ("as shown", {"b": main.format(code="int b = 5;"),
                          "a": main.format(code="int a = 5;")}, True,
             "up to date"),
            ("the designs in another order",
             {"a": main.format(code="int a = 5;"),
              "b": main.format(code="int b = 5;")}, False, "stale"),
            ("a snippet changed", {"b": main.format(code="int b = 6;"),
                                   "a": main.format(code="int a = 5;")},
             False, "+int b = 6;"),
            ("its end missing",
             {"b": main.format(code="int b = 5;").replace("end snippet", ""),
              "a": main.format(code="int a = 5;")}, False,
             "README.md: b/main.cpp must have one line `// snippet five` and, "
             "after it, one line `// end snippet five`; it has 1 and 0\n"),
        ]
        for case, mains, current, output in cases:
            with self.subTest(case=case):
                checked = self.designs(mains)
                self.assertEqual(checked.returncode, 0 if current else 1,
                                 checked.stdout)
                self.assertIn(output, checked.stdout)
                self.assertNotIn("Traceback", checked.stderr)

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
