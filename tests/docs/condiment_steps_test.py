"""Tests how condiment_steps.py tells which of a section's steps are in a tree.

    condiment_steps_test.py --root ROOT --designs DESIGN... [unittest options]

Each DESIGN's own "Add a condiment" section is followed in a scratch copy of
the files it changes (as they were before it, if the tree has its steps
already): none of its blocks is in place before, each after,
and a block left out, moved or edited is named as missing. The class
diagram's check is tried on small fixtures. A section that cannot be
followed (a quote that matches no line of its file, or more than one) is
named in one line per design, and no test runs.
"""

import argparse
import contextlib
import io
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import condiment_steps as steps

ROOT, DESIGNS = Path(), []


def scratch(folder, design):
    """A copy, in FOLDER, of DESIGN's README and the files its blocks
    change, as they were before the blocks if the tree has them already;
    returns the blocks, read from the copy."""
    placed = steps.blocks(ROOT / design / "README.md", ROOT)
    found, missing, before = steps.in_place(placed, ROOT)
    if found and missing:
        steps.steps_taken(placed, ROOT)
    for name, lines in before.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_text("".join(lines), encoding="utf-8")
    (folder / design).mkdir(exist_ok=True)
    shutil.copy2(ROOT / design / "README.md", folder / design / "README.md")
    return steps.blocks(folder / design / "README.md", folder)


def edit(folder, name, change):
    path = folder / name
    path.write_text(change(path.read_text(encoding="utf-8")),
                    encoding="utf-8")


def moved(block):
    """The file's text with BLOCK's code taken out and put at the end."""
    code = "".join(block.code)
    return lambda text: text.replace(code, "", 1) + code


def indented(block):
    """The file's text with a line of BLOCK's code indented once more."""
    code = "".join(block.code)
    lines = block.code[:]
    first = next(i for i, line in enumerate(lines) if line.strip())
    lines[first] = " " + lines[first]
    return lambda text: text.replace(code, "".join(lines), 1)


def kept(block):
    """The file's text with the line BLOCK replaced kept before its code."""
    code = "".join(block.code)
    return lambda text: text.replace(code, block.quotes[0] + "\n" + code, 1)


class InPlaceTest(unittest.TestCase):
    """in_place and steps_taken on each design's own section."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="condiment steps é "))
        self.addCleanup(shutil.rmtree, self.folder)

    def follow(self, design, skip=None):
        placed = scratch(self.folder, design)
        for block in placed:
            if block is not skip:
                block.place(self.folder)
        return placed

    def test_none_before_and_every_block_after(self):
        for design in DESIGNS:
            with self.subTest(design=design):
                placed = scratch(self.folder / "before" / design, design)
                self.assertFalse(steps.steps_taken(
                    placed, self.folder / "before" / design))
                folder = self.folder / "after" / design
                placed = scratch(folder, design)
                for block in placed:
                    block.place(folder)
                found, missing, _ = steps.in_place(placed, folder)
                self.assertEqual(missing, [])
                self.assertEqual(
                    found, [(b, n) for b in placed for n in b.files])
                self.assertTrue(steps.steps_taken(placed, folder))

    def test_a_block_left_out_moved_or_edited_is_named(self):
        # (case, whether the other blocks must all be found, the fault made
        # in each file of the block, given the block (None: left out), the
        # blocks it applies to: those that go beside a line, those in place
        # of one, or any)
        cases = [("left out", True, None, "any"),
                 ("moved to the end of its file", False, moved, "beside"),
                 ("the line it replaces kept", False, kept, "in place of"),
                 ("a line indented once more", False, indented, "any")]
        for design in DESIGNS:
            for number, block in enumerate(scratch(self.folder / "n", design)):
                for case, others_found, fault, how in cases:
                    if how != "any" and (how == "beside") != (
                            block.how in ("after", "before")):
                        continue
                    with self.subTest(design=design, block=number + 1,
                                      case=case):
                        self.check_named(design, number, others_found, fault)

    def check_named(self, design, number, others_found, fault):
        case = getattr(fault, "__name__", "left_out")
        folder = self.folder / design / str(number) / case
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        placed = scratch(folder, design)
        block = placed[number]
        for other in placed:
            if fault or other is not block:
                other.place(folder)
        for name in block.files:
            if fault:
                edit(folder, name, fault(block))
        found, missing, _ = steps.in_place(placed, folder)
        self.assertIn((block, block.files[0]), missing)
        self.assertNotIn(block, [b for b, _ in found])
        if others_found:
            self.assertEqual([b for b, _ in missing],
                             [block] * len(block.files))
        if found:
            with self.assertRaises(steps.Failed) as failed:
                steps.steps_taken(placed, folder)
            self.assertIn(f"{block} is not in {block.files[0]}",
                          str(failed.exception))
            self.assertIn("in the tree in part", str(failed.exception))


class UnfollowableTest(unittest.TestCase):
    """A quote that no line matches any more, as when clang-format rewraps
    the line it quoted, is named in one line, and no test runs."""

    def test_a_quote_matching_no_line(self):
        for design in DESIGNS:
            with self.subTest(design=design), tempfile.TemporaryDirectory(
                    prefix="condiment steps é ") as folder:
                root = Path(folder)
                block = scratch(root, design)[0]
                name, quote = block.files[0], block.quotes[0]
                edit(root, name, lambda text: "".join(
                    "rewrapped " + line if block.quoted(line, quote) else line
                    for line in text.splitlines(keepends=True)))
                run = subprocess.run(
                    [sys.executable, "-B", __file__, "InPlaceTest", "--root",
                     root, "--designs", design],
                    capture_output=True, text=True, check=False)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertEqual(run.stderr, "")
                self.assertEqual(run.stdout.count("\n"), 1, run.stdout)
                self.assertIn(f"{design}/README.md", run.stdout)
                self.assertIn(f"0 lines of {name} match `{quote}`", run.stdout)


class DiagramTest(unittest.TestCase):
    """check_diagram: what a new diagram must gain, or hold."""

    PAGE = ("<!-- generated: classes toy -->\n```mermaid\nclassDiagram\n"
            "{lines}```\n<!-- end -->\n")
    OLD = "    class Milk\n    Milk --|> Drink\n"
    NEW = "    class Caramel\n    Caramel --|> Drink\n"

    def check(self, page, fragment, held):
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "classes").mkdir()
            (folder / "README.md").write_text(self.PAGE.format(lines=page))
            (folder / "classes" / "toy.md").write_text(
                "```mermaid\nclassDiagram\n" + fragment + "```\n")
            steps.check_diagram(folder / "classes" / "toy.md",
                                folder / "README.md", {"Caramel"}, set(),
                                held=held)

    def test_cases(self):
        # (case, the page's lines, the new diagram's lines, held, passes)
        cases = [
            ("gained", self.OLD, self.OLD + self.NEW, False, True),
            ("shown already, so not gained", self.OLD + self.NEW,
             self.OLD + self.NEW, False, False),
            ("shown already and held", self.OLD + self.NEW,
             self.OLD + self.NEW, True, True),
            ("held without its arrow", self.OLD + self.NEW,
             self.OLD + "    class Caramel\n", True, False),
            ("not held", self.OLD, self.OLD, True, False),
        ]
        for case, page, fragment, held, passes in cases:
            with self.subTest(case=case):
                if passes:
                    self.check(page, fragment, held)
                else:
                    with self.assertRaises(steps.Failed):
                        self.check(page, fragment, held)


def unfollowable(design):
    """Why DESIGN's section cannot be followed in a scratch copy, or None."""
    with tempfile.TemporaryDirectory(prefix="condiment steps é ") as folder:
        try:
            for block in scratch(Path(folder), design):
                with contextlib.redirect_stdout(io.StringIO()):
                    block.place(Path(folder))
        except steps.Failed as failure:
            return f"{design}/README.md, \"{steps.SECTION}\": {failure}"
    return None


def main():
    global ROOT, DESIGNS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, type=Path)
    parser.add_argument("--designs", nargs="+", required=True)
    arguments, rest = parser.parse_known_args()
    ROOT, DESIGNS = arguments.root.resolve(), arguments.designs
    faults = [fault for fault in map(unfollowable, DESIGNS) if fault]
    if faults:
        print(*faults, sep="\n")
        sys.exit(1)
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
