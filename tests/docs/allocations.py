"""Checks the README's allocation counts against a run of each program.

    allocations.py LIBRARY README.md (--check | --write) NAME=PROGRAM ...

Each PROGRAM is a program built with the allocation hook (tests/support/
alloc_hook.cpp): run with BREWTEST_ALLOC_REPORT=FILE and standard output on
a file, it writes one line to FILE for each allocation of the whole run.
The README's table, in the block marked <!-- generated: allocations -->, has
one column per standard library; LIBRARY (libstdc++ or libc++) is the one
this build uses, and only its column is checked, or rewritten by --write.
The other column is checked in a build with the other library.
"""

import os
import re
import subprocess
import sys
import tempfile

import readme_blocks

KEY = "allocations"


def count(program):
    environment = {k: v for k, v in os.environ.items()
                   if not k.startswith("BREWTEST_")}
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report")
        with open(os.path.join(folder, "output"), "w") as output:
            run = subprocess.run([program], stdout=output, check=False,
                                 env=dict(environment,
                                          BREWTEST_ALLOC_REPORT=report))
        if run.returncode != 0:
            raise SystemExit(f"{program} exited with {run.returncode}")
        with open(report, encoding="utf-8") as file:
            lines = file.read().splitlines()
    if "overflow" in lines:
        raise SystemExit(f"{program}: too many allocations for the hook")
    return len(lines)


def read_table(body):
    rows = [line for line in body.splitlines() if line.startswith("|")]
    cells = [[cell.strip() for cell in row.strip("|").split("|")]
             for row in rows]
    if len(cells) < 2 or not re.fullmatch(r"[-: |]+", rows[1]):
        raise SystemExit(f"the block '{KEY}' holds no table")
    return cells[0], cells[2:]


def main():
    if len(sys.argv) < 5 or sys.argv[3] not in ("--check", "--write"):
        raise SystemExit(__doc__)
    library, readme, mode = sys.argv[1:4]
    measured = {}
    for argument in sys.argv[4:]:
        name, program = argument.split("=", 1)
        measured[name] = count(program)
        print(f"{name}: {measured[name]} allocations ({library})")
    with open(readme, encoding="utf-8") as file:
        blocks = readme_blocks.read_blocks(file.read())
    if KEY not in blocks:
        raise SystemExit(f"{readme}: no block marked <!-- generated: {KEY} -->")
    body = blocks[KEY]
    header, rows = read_table(body)
    if library not in header:
        raise SystemExit(f"the table has no column {library}")
    column = header.index(library)
    shown = {row[0].strip("`"): row for row in rows}
    if set(shown) != set(measured):
        raise SystemExit(f"the table's rows {sorted(shown)} are not the "
                         f"programs measured, {sorted(measured)}")
    for name, row in shown.items():
        row[column] = str(measured[name])
    lines = [line for line in body.splitlines() if line.startswith("|")]
    new_rows = ["| " + " | ".join(row) + " |" for row in
                [shown[r[0].strip("`")] for r in rows]]
    table = "\n".join(lines[:2] + new_rows) + "\n"
    new_body = body.replace("\n".join(lines) + "\n", table)
    if mode == "--check":
        preset = "libcxx" if library == "libc++" else "docs"
        readme_blocks.check(
            readme, {KEY: new_body},
            f"cmake --preset {preset} && "
            f"cmake --build --preset {preset} --target docs")
    else:
        readme_blocks.write(readme, {KEY: new_body})


if __name__ == "__main__":
    main()
