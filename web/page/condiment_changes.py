"""Writes, for the page, what each design's "Add a condiment" steps change.

    condiment_changes.py --root ROOT --output FILE [--depfile PATH] DESIGN...

Each DESIGN's README's blocks are read and placed by condiment_steps.py's
own functions, in a scratch copy of the files they change; where a learner
has followed them in the tree already, they are recognised there instead.
FILE (JSON) holds, per design, each file's text after the steps, whether
they were in the tree already, and what the change took, counted from the
steps: for each part (the design's library, its kit, its program, the
tests, the others), the files touched, the lines added, and the lines of
existing code changed or removed. A line replaced by another counts as
changed; a replacement longer than what it replaced adds the rest. Steps
found in the tree are counted against the files as the steps read them
back, where a span of lines a block replaced is its two quoted lines and
one between. PATH, a depfile, names the READMEs and the files changed.
"""

import argparse
import contextlib
import difflib
import io
import json
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "docs"))
import condiment_steps  # noqa: E402  (the one reading of the blocks)

PARTS = ("library", "kit", "program", "tests", "others")


def part(name, design):
    """Which part of the project the file NAME (from the root) is in."""
    if name.parts[0] == "tests":
        return "tests"
    if name.parts[0] != design:
        return "others"
    if name.stem.startswith("kit"):
        return "kit"
    return "program" if name.name == "main.cpp" else "library"


def counted(before, after):
    """(lines added, lines changed or removed) from BEFORE to AFTER."""
    added = changed = 0
    matcher = difflib.SequenceMatcher(None, before, after, autojunk=False)
    for tag, first, last, start, end in matcher.get_opcodes():
        if tag == "delete":
            changed += last - first
        elif tag == "insert":
            added += end - start
        elif tag == "replace":
            changed += last - first
            added += max(0, (end - start) - (last - first))
    return added, changed


def changes(root, design):
    """The files DESIGN's steps change, each's text after them, and the
    counts of each part."""
    page = root / design / "README.md"
    blocks = condiment_steps.blocks(page, root)
    names = list(dict.fromkeys(n for block in blocks for n in block.files))
    with tempfile.TemporaryDirectory() as folder:
        copy = Path(folder)
        for name in names:
            (copy / name).parent.mkdir(parents=True, exist_ok=True)
            (copy / name).write_bytes((root / name).read_bytes())
        with contextlib.redirect_stdout(io.StringIO()):
            # Steps a learner has followed in the tree already are counted
            # from the files as they were before them, as the docs tests
            # recognise them; steps followed in part stop the build there.
            followed = condiment_steps.steps_taken(blocks, copy)
            if followed:
                _, _, lines = condiment_steps.in_place(blocks, copy)
                before = {n: "".join(lines[n]) for n in names}
            else:
                before = {n: (copy / n).read_text(encoding="utf-8")
                          for n in names}
                for block in blocks:
                    block.place(copy)
        after = {n: (copy / n).read_text(encoding="utf-8") for n in names}
    parts = {p: {"files": [], "added": 0, "changed": 0} for p in PARTS}
    for name in names:
        added, changed = counted(before[name].splitlines(),
                                 after[name].splitlines())
        counts = parts[part(name, design)]
        counts["files"].append(name.as_posix())
        counts["added"] += added
        counts["changed"] += changed
    return {"files": {n.as_posix(): text for n, text in after.items()},
            "took": {p: c for p, c in parts.items() if c["files"]},
            "followed": followed}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--depfile")
    parser.add_argument("designs", nargs="+")
    arguments = parser.parse_args()
    root = Path(arguments.root).resolve()
    try:
        found = {d: changes(root, d) for d in arguments.designs}
    except condiment_steps.Failed as failure:
        print(f"condiment_changes.py: {failure}", file=sys.stderr)
        return 1
    Path(arguments.output).write_text(json.dumps(found, indent=1) + "\n",
                                      encoding="utf-8")
    if arguments.depfile:
        read = [root / d / "README.md" for d in arguments.designs]
        read += [root / n for d in found.values() for n in d["files"]]
        words = " ".join(str(p).replace(" ", "\\ ") for p in read)
        Path(arguments.depfile).write_text(f"{arguments.output}: {words}\n",
                                           encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
