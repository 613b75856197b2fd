"""Checks README.md's lists of the designs against the build's, BREW_DESIGNS.

    design_lists.py --root ROOT --designs BUILD/designs.json

Three places of README.md list the designs, each in BREW_DESIGNS's order:
the Quick start's links to their READMEs, the columns of the table under
"Side by side", and the folders under "Layout", the designs' first. Each
row of that table has a cell for each design, and each folder the layout
names exists.
"""

import argparse
import json
import re
import sys
from pathlib import Path

FIX = ("give it one for each design, in BREW_DESIGNS's order (README.md, "
       "\"Add a design\")")


def section(text, title):
    """The lines under the heading `## TITLE`, up to the next `## `."""
    lines = text.splitlines()
    start = lines.index(f"## {title}") + 1
    end = next((i for i in range(start, len(lines))
                if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def cells(row):
    return [cell.strip() for cell in row.strip().strip("|").split("|")]


def quick_start(lines, designs):
    linked = [found[1] for line in lines if (found := re.fullmatch(
        r"- \*\*\[(\w+)\]\(\1/README\.md\)\*\*.*", line))]
    if linked != designs:
        return [f"Quick start links the READMEs of {linked}; {FIX}"]
    return []


def side_by_side(lines, designs):
    rows = [line for line in lines if line.startswith("|")]
    if not rows:
        return ["Side by side has no table"]
    problems = []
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
        return ["Layout has no listing of the folders"]
    entries = [line.split()[0] for line in lines[fence[0] + 1:fence[1]]
               if line and not line[0].isspace()]
    problems = []
    folders = [f"{design}/" for design in designs]
    if entries[:len(folders)] != folders:
        problems.append(f"Layout's listing begins {entries[:len(folders)]}; "
                        f"{FIX}, before the other folders")
    problems += [f"Layout names {entry}, which does not exist" for entry in
                 entries if not (root / entry).exists()]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--designs", type=Path, required=True,
                        help="the build's designs.json")
    args = parser.parse_args()
    designs = [design["name"] for design in json.loads(
        args.designs.read_text(encoding="utf-8"))["designs"]]
    text = (args.root / "README.md").read_text(encoding="utf-8")
    problems = (quick_start(section(text, "Quick start"), designs) +
                side_by_side(section(text, "Side by side"), designs) +
                layout(section(text, "Layout"), designs, args.root))
    for problem in problems:
        print(f"README.md: {problem}")
    if problems:
        return 1
    print(f"README.md lists the designs of BREW_DESIGNS: {', '.join(designs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
