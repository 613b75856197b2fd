#!/usr/bin/env python3
"""Checks that a lesson's tool reports the lesson's own fault, and renders
the lessons tables from the lines the checks matched.

  check_lesson.py run --status N --report REGEX [--then REGEX]...
                  [--gone-with FLAG] [--env NAME=VALUE]... [--cwd DIR]
                  [--matched FILE] -- COMMAND...

    Runs COMMAND and passes only when all of these hold:
      - it exits with status N (the compiler's failure, ASan's exitcode,
        valgrind's --error-exitcode; 0 for a warning);
      - a line of its standard error is, whole, the report REGEX;
      - each --then REGEX is, whole, a later line of that same report, in
        the order given: a frame, a note or a quoted source line of the
        lesson's own code;
      - with --gone-with, the report is gone when FLAG ends the command:
        a warning's -Wno- flag, or -E (preprocessing only) for an error, so
        that a text the lesson has printed (#pragma message, #error) does
        not pass for the compiler's own diagnostic.
    A report runs until the next diagnostic of a compiler, the end of an
    ASan report (its SUMMARY line) or of a valgrind error (its blank line).
    Prints "matched: LINE", the report line with its varying parts written
    as the tables write them, and writes that line to FILE; a failing run
    removes FILE.

  check_lesson.py tables TABLE --matched-dir DIR --out-dir DIR --tests NAME...

    Renders the lessons tables from TABLE (lessons.toml: each row's prose)
    and the line each test NAME matched (DIR/NAME.txt): all.md, every row,
    and DESIGN.md, the rows of each design that has lessons. Fails when a
    row has no test among NAMEs, a test no row, or a test no matched line.
"""

import argparse
import os
import re
import subprocess
import sys

# Where a report ends: a compiler's next diagnostic or the header line
# before it, ASan's summary, valgrind's blank line after an error.
REPORT_END = re.compile(
    r"In file included from .*"
    r"|\S.*: (warning|error|fatal error): .*"
    r"|\S.*: In (member |static member )?function .*"
    r"|\d+ (warnings?|errors?)( and \d+ errors?)? generated\."
    r"|SUMMARY: AddressSanitizer: .*"
    r"|==\d+== ?")

HEADER = ("| Rule | Lesson | Caught by | Diagnostic line the test matches "
          "| See it with |\n|---|---|---|---|---|\n")

# How a reader runs each kind of test's command, from the project's root.
SEE_IT_WITH = {
    "gcc": "g++ -std=c++20 -Wall -fsyntax-only -I. lessons/{lesson}.cpp",
    "clang": "clang++ -std=c++20 -Wall -fsyntax-only -I. lessons/{lesson}.cpp",
    "asan": "ASAN_OPTIONS=exitcode=23 build/default/lessons/lesson_{lesson}_asan",
    "memcheck": "valgrind --error-exitcode=99 "
                "build/default/lessons/lesson_{lesson}_memcheck",
}


def normalize(line):
    """The line as the tables write it: no process ids, addresses, line
    and column numbers or directories of absolute paths."""
    line = re.sub(r"==\d+==", "==…==", line)
    line = re.sub(r"0x[0-9a-fA-F]+", "0x…", line)
    line = re.sub(r"(?<![\w.])/(?:[^\s/:()]+/)*([^\s/:()]+)", r"…/\1", line)
    return re.sub(r"(?::\d+)+:", ":…:", line)


def find_report(lines, report, then):
    """The first line that is the report and is followed, within its report,
    by a line for each of `then` in order; None when there is none."""
    for start, line in enumerate(lines):
        if not report.fullmatch(line):
            continue
        end = start + 1
        while end < len(lines) and not REPORT_END.fullmatch(lines[end]):
            end += 1
        position = start + 1
        for pattern in then:
            while position < end and not pattern.fullmatch(lines[position]):
                position += 1
            if position == end:
                break
            position += 1
        else:
            return line
    return None


def run_command(command, arguments):
    """(status, standard error) of the command; exits when it cannot run."""
    environment = dict(os.environ)
    for setting in arguments.env:
        name, _, value = setting.partition("=")
        environment[name] = value
    try:
        result = subprocess.run(command, cwd=arguments.cwd, env=environment,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=300, check=False)
    except (OSError, subprocess.TimeoutExpired) as error:
        sys.exit(f"could not run {command[0]}: {error}")
    return result.returncode, result.stderr.decode("utf-8", "replace")


def run_check(arguments):
    if arguments.matched and os.path.exists(arguments.matched):
        os.remove(arguments.matched)
    status, stderr = run_command(arguments.command, arguments)
    lines = stderr.splitlines()
    report = re.compile(arguments.report)
    then = [re.compile(pattern) for pattern in arguments.then]
    problems = []
    if status != arguments.status:
        problems.append(f"exit status {status}, expected {arguments.status}")
    found = find_report(lines, report, then)
    if found is None:
        if not any(report.fullmatch(line) for line in lines):
            problems.append(f"no line of standard error is the report "
                            f"{arguments.report!r}")
        else:
            problems.append("the report is there, but not followed within "
                            "it by lines for all of: " +
                            ", ".join(repr(pattern)
                                      for pattern in arguments.then))
    elif arguments.gone_with:
        again = [*arguments.command, arguments.gone_with]
        _, again_stderr = run_command(again, arguments)
        if find_report(again_stderr.splitlines(), report, then):
            problems.append(f"the report stays with {arguments.gone_with}: "
                            f"it is a text, not the compiler's diagnostic")
    if problems:
        print("ran:", " ".join(arguments.command))
        for problem in problems:
            print("FAILED:", problem)
        print("--- standard error:")
        print(stderr, end="")
        return 1
    line = normalize(found)
    print("matched:", line)
    if arguments.matched:
        os.makedirs(os.path.dirname(arguments.matched), exist_ok=True)
        with open(arguments.matched, "w", encoding="utf-8") as matched:
            matched.write(line + "\n")
    return 0


def code(text):
    """A table cell's code span, its pipes escaped."""
    return "`" + text.replace("|", "\\|") + "`"


def render_tables(arguments):
    import tomllib  # only here: the checks run on Pythons before 3.11 too

    with open(arguments.table, "rb") as table:
        lessons = tomllib.load(table)["lesson"]
    problems = []
    rows = []  # (design, table line)
    named = set()
    for lesson in lessons:
        for index, test in enumerate(lesson["test"]):
            name = test["name"]
            named.add(name)
            if name not in arguments.tests:
                problems.append(f"{name}: a row, but no such test here")
                continue
            try:
                with open(os.path.join(arguments.matched_dir, name + ".txt"),
                          encoding="utf-8") as matched:
                    line = matched.read().rstrip("\n")
            except FileNotFoundError:
                problems.append(f"{name}: no matched line (run the test)")
                continue
            _, source, tool = name.split(".")
            first = index == 0
            cells = [
                f"{lesson['design']}: {lesson['rule']}" if first else "",
                f"`{source}.cpp`: {lesson['mistake']}" if first else "",
                test["caught_by"],
                code(line),
                code(SEE_IT_WITH[tool].format(lesson=source)),
            ]
            row = "|".join(f" {cell} " if cell else " " for cell in cells)
            rows.append((lesson["design"], f"|{row}|"))
    for name in sorted(set(arguments.tests) - named):
        problems.append(f"{name}: a test with no row in {arguments.table}")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    os.makedirs(arguments.out_dir, exist_ok=True)
    tables = {"all": [row for _, row in rows]}
    for design, row in rows:
        tables.setdefault(design, []).append(row)
    for name, lines in tables.items():
        path = os.path.join(arguments.out_dir, name + ".md")
        with open(path, "w", encoding="utf-8") as fragment:
            fragment.write(HEADER + "".join(row + "\n" for row in lines))
        print(f"wrote {path}: {len(lines)} rows")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    modes = parser.add_subparsers(dest="mode", required=True)
    run = modes.add_parser("run", help="run one lesson's check")
    run.add_argument("--status", type=int, required=True)
    run.add_argument("--report", required=True)
    run.add_argument("--then", action="append", default=[])
    run.add_argument("--gone-with")
    run.add_argument("--env", action="append", default=[])
    run.add_argument("--cwd")
    run.add_argument("--matched")
    run.add_argument("command", nargs="+")
    tables = modes.add_parser("tables", help="render the lessons tables")
    tables.add_argument("table")
    tables.add_argument("--matched-dir", required=True)
    tables.add_argument("--out-dir", required=True)
    tables.add_argument("--tests", nargs="+", required=True)
    arguments = parser.parse_args()
    if arguments.mode == "run":
        return run_check(arguments)
    return render_tables(arguments)


if __name__ == "__main__":
    sys.exit(main())
