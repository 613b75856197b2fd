"""Keeps each program's allocation count, and renders the README's table of them.

    allocations.py check KEPT NAME=PROGRAM...   a run of each must match KEPT
    allocations.py write KEPT NAME=PROGRAM...   rewrites KEPT where it differs
    allocations.py table LIBSTDCXX LIBCXX OUTPUT

Each PROGRAM is a copy built with the allocation hook (tests/support/
alloc_hook.cpp): run with BREWTEST_ALLOC_REPORT=FILE and standard output on a
file, it writes one line to FILE for each allocation of the whole run. KEPT
(tests/expected/allocations.LIBRARY.txt) holds one line "NAME COUNT" per
program for one standard library.
"""

import argparse
import os
import subprocess
import sys
import tempfile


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
            sys.exit(f"{program} exited with {run.returncode}")
        with open(report, encoding="utf-8") as file:
            lines = file.read().splitlines()
    if "overflow" in lines:
        sys.exit(f"{program}: too many allocations for the hook")
    return len(lines)


def read_kept(path):
    """{name: count}, in the file's order."""
    with open(path, encoding="utf-8") as file:
        return {name: int(number) for name, number in
                (line.split() for line in file if line.strip())}


def as_text(counts):
    return "".join(f"{name} {number}\n" for name, number in counts.items())


def measure(arguments):
    measured = {}
    for pair in arguments.programs:
        name, program = pair.split("=", 1)
        measured[name] = count(program)
    kept = read_kept(arguments.kept) if os.path.exists(arguments.kept) else {}
    if arguments.mode == "write":
        if kept != measured:
            with open(arguments.kept, "w", encoding="utf-8") as file:
                file.write(as_text(measured))
            print(f"{arguments.kept}: rewritten")
        return 0
    if kept == measured:
        print(f"{arguments.kept}: every count is a run's")
        return 0
    for name in sorted(set(kept) | set(measured)):
        if kept.get(name) != measured.get(name):
            print(f"{name}: kept {kept.get(name, 'none')}, "
                  f"measured {measured.get(name, 'none')}")
    print(f"rewrite {arguments.kept} with: {arguments.regenerate}")
    return 1


def table(arguments):
    columns = {"libstdc++": read_kept(arguments.libstdcxx),
               "libc++": read_kept(arguments.libcxx)}
    names = list(columns["libstdc++"])
    if set(names) != set(columns["libc++"]):
        sys.exit(f"{arguments.libstdcxx} and {arguments.libcxx} count "
                 "different programs")
    rows = ["| Program | libstdc++ | libc++ |", "|---|---|---|"]
    rows += [f"| `{name}` | {columns['libstdc++'][name]} | "
             f"{columns['libc++'][name]} |" for name in names]
    os.makedirs(os.path.dirname(arguments.output), exist_ok=True)
    with open(arguments.output, "w", encoding="utf-8") as file:
        file.write("\n".join(rows) + "\n")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    modes = parser.add_subparsers(dest="mode", required=True)
    for mode in ("check", "write"):
        sub = modes.add_parser(mode)
        sub.add_argument("kept")
        sub.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
        sub.add_argument("--regenerate", default="",
                         help="the command that rewrites KEPT, for a failure")
        sub.set_defaults(run=measure)
    sub = modes.add_parser("table")
    sub.add_argument("libstdcxx")
    sub.add_argument("libcxx")
    sub.add_argument("output")
    sub.set_defaults(run=table)
    arguments = parser.parse_args()
    return arguments.run(arguments)


if __name__ == "__main__":
    sys.exit(main())
