"""Keeps the programs' allocation counts, and renders their table for a page.

    allocations.py check KEPT NAME=PROGRAM...   a run of each must match KEPT
    allocations.py write KEPT NAME=PROGRAM...   writes KEPT where it differs
    allocations.py table LIBSTDCXX LIBCXX OUTPUT --programs NAME...
        [--skip-uncounted]

Each PROGRAM is a copy built with the allocation hook (tests/support/
alloc_hook.cpp): run with BREWTEST_ALLOC_REPORT=FILE and standard output on a
file, it writes one line to FILE for each allocation of the whole run. KEPT
(tests/expected/allocations.LIBRARY.txt, or its staged copy when the pages are
regenerated) holds one line "NAME COUNT" per program for one standard library.
The table is templates/allocations.md.j2. Where a kept file lacks one of
the build's programs or holds another, `table` fails naming the command that
counts them again; with --skip-uncounted, it removes OUTPUT instead and
succeeds, so that the build goes on and the docs tests fail.
"""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

TEMPLATES = Path(__file__).resolve().parent / "templates"
# The command that rewrites each library's kept counts.
RECOUNT = {
    "libstdc++": "cmake --workflow --preset regenerate",
    "libc++": "cmake --preset libcxx, then "
              "cmake --build --preset libcxx --target kept_allocations",
}


def count(program):
    """The allocations of one whole run of program."""
    environment = {k: v for k, v in os.environ.items()
                   if not k.startswith("BREWTEST_")}
    with tempfile.TemporaryDirectory() as scratch:
        report = Path(scratch) / "report"
        with (Path(scratch) / "output").open("w") as output:
            run = subprocess.run([program], stdout=output, check=False,
                                 env=dict(environment,
                                          BREWTEST_ALLOC_REPORT=str(report)))
        if run.returncode != 0:
            sys.exit(f"{program} exited with {run.returncode}")
        lines = report.read_text(encoding="utf-8").splitlines()
    if "overflow" in lines:
        sys.exit(f"{program}: too many allocations for the hook")
    return len(lines)


def read_kept(path):
    """{name: count}, in the file's order; {} where there is no file."""
    if not path.exists():
        return {}
    return {name: int(number) for name, number in
            (line.split() for line in
             path.read_text(encoding="utf-8").splitlines() if line.strip())}


def measured(programs):
    """{name: count} of each NAME=PROGRAM, in the order given."""
    return {name: count(program) for name, program in
            (pair.split("=", 1) for pair in programs)}


def check(args):
    kept, counts = read_kept(args.kept), measured(args.programs)
    if kept == counts:
        print(f"{args.kept}: every count is a run's")
        return 0
    for name in sorted(set(kept) | set(counts)):
        if kept.get(name) != counts.get(name):
            print(f"{name}: kept {kept.get(name, 'none')}, "
                  f"measured {counts.get(name, 'none')}")
    print(f"rewrite {args.kept} with: {args.regenerate}")
    return 1


def write(args):
    counts = measured(args.programs)
    if read_kept(args.kept) != counts:
        args.kept.parent.mkdir(parents=True, exist_ok=True)
        args.kept.write_text("".join(f"{name} {number}\n" for name, number
                                     in counts.items()), encoding="utf-8")
        print(f"{args.kept}: rewritten")
    return 0


def uncounted(columns, paths, programs):
    """What each kept file lacks of PROGRAMS or holds of others, each with
    the command that counts it again."""
    lines = []
    for library, counts in columns.items():
        lacking = [name for name in programs if name not in counts]
        others = [name for name in counts if name not in programs]
        for names, what in ((lacking, "lacks"), (others, "holds")):
            if names:
                lines.append(f"{paths[library]} {what} {', '.join(names)}: "
                             f"count each program with {RECOUNT[library]}")
    return lines


def table(args):
    import jinja2  # only the table needs it

    missing = [str(p) for p in (args.libstdcxx, args.libcxx) if not p.exists()]
    if missing:
        sys.exit(f"no counts kept in {', '.join(missing)}")
    columns = {"libstdc++": read_kept(args.libstdcxx),
               "libc++": read_kept(args.libcxx)}
    lacking = uncounted(columns, {"libstdc++": args.libstdcxx,
                                  "libc++": args.libcxx}, args.programs)
    if lacking and args.skip_uncounted:
        args.output.unlink(missing_ok=True)
        print("allocations.py: the allocation table not rendered; the docs "
              "tests fail until the kept counts hold every program:\n"
              "allocations.py: " + "\nallocations.py: ".join(lacking))
        return 0
    if lacking:
        sys.exit("allocations.py: " + "\nallocations.py: ".join(lacking))
    programs = list(columns["libstdc++"])
    environment = jinja2.Environment(
        loader=jinja2.FileSystemLoader(TEMPLATES), autoescape=False,
        undefined=jinja2.StrictUndefined, keep_trailing_newline=True,
        trim_blocks=True, lstrip_blocks=True)
    text = environment.get_template("allocations.md.j2").render(
        libraries=list(columns),
        rows=[(name, [counts[name] for counts in columns.values()])
              for name in programs])
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text(text, encoding="utf-8")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    checking = sub.add_parser("check", help="a run of each must match KEPT")
    checking.add_argument("--regenerate", default="",
                          help="the command that rewrites KEPT, for a failure")
    checking.set_defaults(run=check)
    writing = sub.add_parser("write", help="writes KEPT where it differs")
    writing.set_defaults(run=write)
    for command in (checking, writing):
        command.add_argument("kept", type=Path)
        command.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
    rendering = sub.add_parser("table", help="renders tests/README.md's table")
    rendering.add_argument("libstdcxx", type=Path)
    rendering.add_argument("libcxx", type=Path)
    rendering.add_argument("output", type=Path)
    rendering.add_argument("--programs", nargs="+", required=True,
                           metavar="NAME", help="the build's programs")
    rendering.add_argument("--skip-uncounted", action="store_true",
                           help="where a kept file lacks one of them or "
                                "holds another, remove OUTPUT and succeed")
    rendering.set_defaults(run=table)
    args = parser.parse_args()
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
