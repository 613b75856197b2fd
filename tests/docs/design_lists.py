"""Checks the pages' lists of the designs against the build's, BREW_DESIGNS.

    design_lists.py --root ROOT --designs BUILD/designs.json

The lists written by hand, each in BREW_DESIGNS's order: in README.md, the
columns of the table under "Side by side", each row with a cell for each
design; in howto/README.md, the folders under "Layout", the designs'
first, each folder it names existing, and the links under "Add a
condiment" to each design's section of that name. README.md's Side by side
also holds the region that pages.py writes from BREW_DESIGNS itself, each
design's fifth order. A page or section missing is named in one line.
"""

import argparse
import json
import re
import sys
from pathlib import Path

FIX = ("give it one for each design, in BREW_DESIGNS's order "
       "(howto/README.md, \"Add a design\")")
REGION = "<!-- generated: designs fifth_order -->"


class Missing(Exception):
    """A page or a section that is not there."""


def section(root, page, title):
    """The lines of PAGE under the heading `## TITLE`, up to the next `## `."""
    path = root / page
    if not path.is_file():
        raise Missing(f"{page}: no such page; it lists the designs under "
                      f"\"{title}\"")
    lines = path.read_text(encoding="utf-8").splitlines()
    if f"## {title}" not in lines:
        raise Missing(f"{page}: no section \"## {title}\", which lists the "
                      "designs")
    start = lines.index(f"## {title}") + 1
    end = next((i for i in range(start, len(lines))
                if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def cells(row):
    return [cell.strip() for cell in row.strip().strip("|").split("|")]


def add_condiment(lines, designs):
    linked = re.findall(r"\]\(\.\./(\w+)/README\.md#add-a-condiment[\w-]*\)",
                        "\n".join(lines))
    if linked != designs:
        return [f"howto/README.md: Add a condiment links the sections of "
                f"{linked}; {FIX}"]
    return []


def side_by_side(lines, designs):
    rows = [line for line in lines if line.startswith("|")]
    if not rows:
        return ["Side by side has no table"]
    problems = []
    if REGION not in lines:
        problems.append(f"Side by side lacks the region {REGION}, which "
                        "shows each design's fifth order")
    header = cells(rows[0])[1:]
    wanted = [f"[{design}]({design}/README.md)" for design in designs]
    if header != wanted:
        problems.append(f"Side by side's table heads its columns {header}; "
                        f"{FIX}, each a link to its README")
    short = [cells(row)[0] for row in rows[2:]
             if len(cells(row)) != len(designs) + 1]
    if short or len(cells(rows[1])) != len(designs) + 1:
        problems.append(f"Side by side's table has rows without a cell for "
                        f"each design ({', '.join(short) or 'its rule'}); "
                        f"{FIX}")
    return problems


def layout(lines, designs, root):
    fence = [i for i, line in enumerate(lines) if line.startswith("```")]
    if len(fence) < 2:
        return ["howto/README.md: Layout has no listing of the folders"]
    entries = [line.split()[0] for line in lines[fence[0] + 1:fence[1]]
               if line and not line[0].isspace()]
    problems = []
    folders = [f"{design}/" for design in designs]
    if entries[:len(folders)] != folders:
        problems.append(f"howto/README.md: Layout's listing begins "
                        f"{entries[:len(folders)]}; {FIX}, before the other "
                        "folders")
    problems += [f"howto/README.md: Layout names {entry}, which does not "
                 "exist" for entry in entries if not (root / entry).exists()]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--designs", type=Path, required=True,
                        help="the build's designs.json")
    args = parser.parse_args()
    designs = [design["name"] for design in json.loads(
        args.designs.read_text(encoding="utf-8"))["designs"]]
    checks = [("README.md", "Side by side",
               lambda lines: [f"README.md: {problem}" for problem in
                              side_by_side(lines, designs)]),
              ("howto/README.md", "Layout",
               lambda lines: layout(lines, designs, args.root)),
              ("howto/README.md", "Add a condiment",
               lambda lines: add_condiment(lines, designs))]
    problems = []
    for page, title, check in checks:
        try:
            problems += check(section(args.root, page, title))
        except Missing as missing:
            problems.append(str(missing))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"README.md and howto/README.md list the designs of BREW_DESIGNS: "
          f"{', '.join(designs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
