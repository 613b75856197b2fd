#!/usr/bin/env python3
"""Checks that a lesson's tool reports the lesson's own fault, and keeps the
diagnostic cells of the README's Lessons table equal to what the checks match.

  check_lesson.py run --status N --report REGEX [--then REGEX]...
                  [--gone-with FLAG] [--env NAME=VALUE]... [--cwd DIR]
                  -- COMMAND...

    Runs COMMAND and passes only when all of these hold:
      - it exits with status N (the compiler's failure, ASan's exitcode,
        valgrind's --error-exitcode; 0 for a warning);
      - a line of its standard error is, whole, the report REGEX;
      - each --then REGEX is, whole, a later line of that same report, in
        the order given: a frame or a note in the lesson's own code;
      - with --gone-with, the report is gone when FLAG ends the command:
        a warning's -Wno- flag, or -E (preprocessing only) for an error, so
        that a text the lesson has printed (#pragma message, #error) does
        not pass for the compiler's own diagnostic.
    A report runs until the next diagnostic of a compiler, the end of an
    ASan report (its SUMMARY line) or of a valgrind error (its blank line).
    Prints "matched: LINE", the report line with its varying parts written
    as the README writes them.

  check_lesson.py readme --ctest CTEST --build-dir DIR (--check | --write)
                  README

    Runs every test labelled `lessons` in the build DIR (as CTEST lists
    them), and compares the line each matched with the diagnostic cell of
    its row in README's Lessons table (--check), or writes it there
    (--write). A row is found by its "See it with" command: the compiler and
    lessons/LESSON.cpp, or the lesson_LESSON_TOOL program.
"""

import argparse
import concurrent.futures
import json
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

DIAGNOSTIC_HEADER = "Diagnostic line the test matches"
COMMAND_HEADER = "See it with"


def normalize(line):
    """The line as the README writes it: no process ids, addresses, line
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
    print("matched:", normalize(found))
    return 0


def row_key(command_cell):
    """(lesson, tool) of a table row, from its "See it with" command."""
    code = re.search(r"`([^`]*)`", command_cell)
    if not code:
        return None
    command = code.group(1)
    program = re.search(r"\blesson_(\w+)_(asan|memcheck)\b", command)
    if program:
        return program.group(1), program.group(2)
    words = [word for word in command.split()
             if not re.fullmatch(r"\w+=\S*", word)]
    source = re.search(r"\blessons/(\w+)\.cpp\b", command)
    if words and source:
        compiler = os.path.basename(words[0])
        if compiler.startswith("clang++"):
            return source.group(1), "clang"
        if compiler.startswith("g++"):
            return source.group(1), "gcc"
    return None


def cell_spans(line):
    """The (start, end) of each cell of a table line, inside its pipes."""
    bars = [match.start() for match in re.finditer(r"(?<!\\)\|", line)]
    return list(zip(bars, bars[1:]))


def as_cell(line):
    return " `" + line.replace("|", "\\|") + "` "


def lessons_table(text):
    """The README's lines, the indices of the Lessons table's rows among
    them (its header and rule left out), and the indices of its diagnostic
    and command columns."""
    lines = text.split("\n")
    try:
        start = lines.index("## Lessons")
    except ValueError:
        sys.exit("README: no \"## Lessons\" section")
    rows = []
    for index in range(start + 1, len(lines)):
        if lines[index].startswith("## "):
            break
        if lines[index].startswith("|"):
            rows.append(index)
        elif rows:
            break
    if len(rows) < 3:
        sys.exit("README: no table in the Lessons section")
    header = [line_cell(lines[rows[0]], span) for span in
              cell_spans(lines[rows[0]])]
    for wanted in (DIAGNOSTIC_HEADER, COMMAND_HEADER):
        if wanted not in header:
            sys.exit(f"README: the Lessons table has no column {wanted!r}")
    return (lines, rows[2:], header.index(DIAGNOSTIC_HEADER),
            header.index(COMMAND_HEADER))


def line_cell(line, span):
    return line[span[0] + 1:span[1]].strip()


def run_lesson_tests(ctest, build_dir):
    """{(lesson, tool): matched line} from every lesson test of the build;
    exits when one fails."""
    listing = subprocess.run(
        [ctest, "--test-dir", build_dir, "--show-only=json-v1", "-L",
         "^lessons$"], capture_output=True, check=True, text=True)
    tests = json.loads(listing.stdout)["tests"]
    if not tests:
        sys.exit(f"no lesson tests in {build_dir}")

    def run(test):
        result = subprocess.run(test["command"], capture_output=True,
                                text=True, check=False)
        return test["name"], result

    matched = {}
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for name, result in pool.map(run, tests):
            found = re.search(r"^matched: (.*)$", result.stdout, re.M)
            if result.returncode != 0 or not found:
                failed.append(f"{name} failed:\n{result.stdout}")
                continue
            _, lesson, tool = name.split(".")
            matched[(lesson, tool)] = found.group(1)
    if failed:
        sys.exit("\n".join(failed))
    return matched


def check_readme(arguments):
    matched = run_lesson_tests(arguments.ctest, arguments.build_dir)
    with open(arguments.readme, encoding="utf-8") as readme:
        text = readme.read()
    lines, rows, diagnostic, command = lessons_table(text)
    problems = []
    seen = set()
    for index in rows:
        spans = cell_spans(lines[index])
        key = row_key(line_cell(lines[index], spans[command]))
        if key is None:
            problems.append(f"README row {index + 1}: its command names no "
                            f"lesson test: {lines[index]}")
            continue
        name = f"lesson.{key[0]}.{key[1]}"
        if key in seen:
            problems.append(f"README row {index + 1}: a second row for {name}")
            continue
        if key not in matched:
            problems.append(f"README row {index + 1}: no test {name} here")
            continue
        seen.add(key)
        cell = as_cell(matched[key])
        span = spans[diagnostic]
        if lines[index][span[0] + 1:span[1]] == cell:
            continue
        if arguments.write:
            lines[index] = (lines[index][:span[0] + 1] + cell +
                            lines[index][span[1]:])
            print(f"{name}: written")
        else:
            problems.append(
                f"README row {index + 1}, {name}:\n"
                f"  README:   {line_cell(lines[index], span)}\n"
                f"  the test: {cell.strip()}")
    for lesson, tool in sorted(set(matched) - seen):
        problems.append(f"lesson.{lesson}.{tool} has no row in the README's "
                        f"Lessons table")
    if arguments.write:
        new_text = "\n".join(lines)
        if new_text != text:
            with open(arguments.readme, "w", encoding="utf-8") as readme:
                readme.write(new_text)
    for problem in problems:
        print(problem)
    if problems:
        if not arguments.write:
            print("rewrite the table with the docs_lessons target")
        return 1
    print(f"{len(seen)} diagnostic cells are the lines the tests match")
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
    run.add_argument("command", nargs="+")
    readme = modes.add_parser("readme", help="check or write the table")
    readme.add_argument("--ctest", required=True)
    readme.add_argument("--build-dir", required=True)
    action = readme.add_mutually_exclusive_group(required=True)
    action.add_argument("--check", action="store_false", dest="write")
    action.add_argument("--write", action="store_true", dest="write")
    readme.add_argument("readme")
    arguments = parser.parse_args()
    if arguments.mode == "run":
        return run_check(arguments)
    return check_readme(arguments)


if __name__ == "__main__":
    sys.exit(main())
