"""Tests design_lists.py on copies of the project's pages, each broken once.

    design_lists_test.py --root ROOT --designs BUILD/designs.json

Each case edits one page of a scratch copy; the check must fail with the
one line it names, and never with a traceback; the pages as they are pass.
"""

import argparse
import json
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "design_lists.py"
ROOT, DESIGNS = Path(), Path()


def swapped(first, second):
    """The text with the strings FIRST and SECOND swapped."""
    return lambda text: text.replace(first, "\0").replace(
        second, first).replace("\0", second)


class DesignListsTest(unittest.TestCase):

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="design lists é "))
        self.addCleanup(shutil.rmtree, self.folder)
        names = [d["name"] for d in json.loads(
            DESIGNS.read_text(encoding="utf-8"))["designs"]]
        self.first, self.second = names[0], names[1]
        for page in ["README.md", "howto/README.md"]:
            (self.folder / page).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(ROOT / page, self.folder / page)
        # The project's folders, each as the layout names it; its designs'
        # among them.
        for folder in [*names, *(entry.name for entry in ROOT.iterdir()
                                 if entry.is_dir())]:
            (self.folder / folder).mkdir(exist_ok=True)
        (self.folder / ".ci" / "run").touch()

    def check(self):
        return subprocess.run(
            [sys.executable, "-B", CHECK, "--root", self.folder, "--designs",
             DESIGNS], capture_output=True, text=True, check=False)

    def test_cases(self):
        first, second = self.first, self.second
        # (case, the page edited, the edit, a line the check must print)
        cases = [
            ("Side by side gone", "README.md",
             lambda t: t.replace("## Side by side", "## Compared"),
             'README.md: no section "## Side by side", which lists the '
             "designs"),
            ("howto/README.md gone", "howto/README.md", None,
             'howto/README.md: no such page; it lists the designs under '
             '"Layout"'),
            ("two columns swapped", "README.md",
             swapped(f"| [{first}]({first}/README.md) |",
                     f"| [{second}]({second}/README.md) |"),
             "README.md: Side by side's table heads its columns"),
            ("the fifth orders' region gone", "README.md",
             lambda t: t.replace("<!-- generated: designs fifth_order -->",
                                 ""),
             "README.md: Side by side lacks the region"),
            ("two folders of the layout swapped", "howto/README.md",
             swapped(f"\n{first}/ ", f"\n{second}/ "),
             "howto/README.md: Layout's listing begins"),
            ("a condiment's link gone", "howto/README.md",
             lambda t: t.replace(f"(../{first}/README.md#add-a-condiment",
                                 f"(../{first}/README.md#lessons"),
             "howto/README.md: Add a condiment links the sections of"),
        ]
        self.assertEqual(self.check().returncode, 0, self.check().stdout)
        for case, page, edit, line in cases:
            with self.subTest(case=case):
                self.setUp()
                path = self.folder / page
                if edit is None:
                    path.unlink()
                else:
                    text = path.read_text(encoding="utf-8")
                    self.assertNotEqual(edit(text), text)
                    path.write_text(edit(text), encoding="utf-8")
                checked = self.check()
                self.assertEqual(checked.returncode, 1, checked.stdout)
                self.assertIn(line, checked.stdout)
                self.assertEqual(checked.stderr, "")


def main():
    global ROOT, DESIGNS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, type=Path)
    parser.add_argument("--designs", required=True, type=Path)
    arguments, rest = parser.parse_known_args()
    ROOT, DESIGNS = arguments.root.resolve(), arguments.designs.resolve()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
