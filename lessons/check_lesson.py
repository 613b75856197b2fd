#!/usr/bin/env python3
"""Checks that a lesson's tool reports the lesson's own fault and that its
mend is clean, lists the tests each lesson asks for, and renders the
lessons tables and the page's lesson data.

Each lesson file says, in comments beside its code, what its tests check
(lessons/README.md shows them):

    // Table rule: DESIGN: RULE     the table's Rule cell, under DESIGN
    // Table lesson: TEXT           the table's Lesson cell
    // TOOL caught by: TEXT         the Caught by cell of TOOL's row
    // TOOL: LINE                   a line TOOL must print
    // TOOL 13-14: LINE             the same, for those versions of TOOL
    // TOOL 15+: LINE               (its compiler's major version) only
    // TOOL or: LINE                another form of the line above
    // TOOL not caught: TEXT        TOOL reports nothing, and why
    // output: LINE                 a line the program prints, mended
    #ifdef BREW_MENDED              the mend, in code

TOOL is gcc, clang, clang-tidy, asan, memcheck or browser-asan (emscripten's
AddressSanitizer, in the page); each is a test, lesson.LESSON.TOOL (the
web build's module test for browser-asan), and a row of the tables, in the
order the file first names them. TOOL's first line (for its version) is its
report: for a compiler an error, or a warning that names its -W flag; each
later line is a later line of that same report, in order. A `…` in a LINE
stands for what varies (WILDCARDS below), `[[#@LINE+N]]` for the number of
the line N lines below the comment (and maybe a column): a line that names
the lesson's own file names its line so. A printed line is compared without
its leading and trailing blanks.

  check_lesson.py tests LESSON.cpp...
    Prints "LESSON TOOL DESIGN" for each test the lessons ask for.

  check_lesson.py check --lesson LESSON.cpp --tool TOOL [--exitcode N]...
                  [--clean] [--env NAME=VALUE]... [--cwd DIR]
                  [--matched FILE] [--report FILE] [--record-only]
                  -- COMMAND...
    Runs COMMAND, once for each N given, with {exitcode} in its arguments
    and in the --env values replaced by N, and passes only when each run
    exits with status N (without --exitcode: 1 when the report is an error,
    0 for a warning), and its report and the later lines are there. A
    compiler's or clang-tidy's report must also go when its cause is turned
    off: a warning's -Wno- flag, -E (preprocessing only) for a compiler's
    error, --checks=-CHECK for clang-tidy; so a text that the lesson prints
    (#pragma message, #error) does not pass; and an ASan report must name
    none of the project's files in a frame of the standard library's or
    the allocator's functions. A report runs until the next diagnostic,
    the end of an ASan report (its SUMMARY line) or of a valgrind error
    (its blank line). Prints "matched: LINE", the report
    line as the tables write it, and writes it to FILE; a failing run
    removes FILE, and says the line it expected and missed, and the printed
    line nearest to it. --report writes what the run gave as JSON (the
    tool's version, the report's lines, the whole report: all it printed
    from the report's first line on, and the last run's status), for the
    page; --record-only then passes whatever the run gave.
    With --clean, or for a tool that does not catch the lesson (not
    caught), each run must instead exit with status 0 and print no
    diagnostic (a compiler nothing at all), and a program must print the
    lesson's output lines exactly: so the mended lesson is checked.
    With --given REPORT OUTPUT --given-status N in place of COMMAND, the
    run is one made elsewhere (the page's, in the browser test): what it
    wrote to standard error and output, and its status.

  check_lesson.py tables LESSON.cpp... --matched-dir DIR --out-dir DIR
                  --tests NAME...
    Renders the lessons tables (table.md.j2) from the lessons' prose and
    the line each test NAME matched (DIR/NAME.txt): all.md, every row, and
    DESIGN.md, the rows of each design that has lessons. Fails when a row
    has no test among NAMEs, a test no row, or a test no matched line. The
    browser's rows, whose tests run in the web build, show the report line
    as the file gives it.

  check_lesson.py page LESSON.cpp... --reports DIR --out FILE [--modules DIR]
    Writes the page's lesson data, a script that sets brew.lessons (the
    page's one global object, brew): each
    lesson's prose, its code as [line number, line] without the test
    annotations above (numbered as in the file), its browser expectation,
    for a lesson Clang catches its whole file and Clang's newest line,
    the report that each of its compile-time tests got in this build and
    the whole report of each native run-time test (DIR/TEST.json, from
    --report); with --modules, the bytes of each lesson's two modules
    there (NAME.js and NAME_mended.js).
"""

import argparse
import dataclasses
import difflib
import json
import os
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

EXPECTATION = re.compile(
    r"\s*// (?P<tool>clang-tidy|gcc|clang|browser-asan|asan|memcheck)"
    r"(?: (?P<low>\d+)(?:-(?P<high>\d+)|(?P<later>\+))?"
    r"| (?P<how>or|caught by|not caught))?: (?P<text>.*)")
TABLE_CELL = re.compile(r"\s*// Table (?P<cell>rule|lesson): (?P<text>.*)")
OUTPUT = re.compile(r"\s*// output:(?: (?P<text>.*))?")
MENDED = re.compile(r"#\s*if(?:n?def\s+BREW_MENDED|\s+!?defined\(BREW_MENDED\))\s*")
# [[#@LINE]], [[#@LINE+N]] or [[#@LINE-N]]: a line of the lesson, counted
# from the comment; once read, [[NUMBER]].
ANCHOR = re.compile(r"\[\[#@LINE(?:(?P<sign>[+-])(?P<offset>\d+))?\]\]")
# The paragraphs of a lesson's opening comment that the page shows.
PROSE = {"rule": "Rule:", "mistake": "The mistake:",
         "catches": "What catches it:", "mend": "The mend"}
VERSIONED = ("gcc", "clang", "clang-tidy")
COMPILE_TIME = ("gcc", "clang", "clang-tidy")
RUN_TIME = ("asan", "memcheck")

# What each `…` stands for: an address, a process id, a frame's number, a
# line and maybe a column, the line number of a source line GCC quotes, a
# directory or none, and elsewhere any text; and the quotes ‘ and ’ are also
# the ' that GCC writes outside a UTF-8 locale.
WILDCARDS = {"0x…": r"0x[0-9a-fA-F]+", "==…==": r"==\d+==", "#…": r"#\d+",
             ":…": r"(?::\d+){1,2}", "… |": r"\d+ \|", "…/": r"(?:.*/)?",
             "…": r".*", "‘": "[‘']", "’": "[’']"}
TOKEN = re.compile(r"\[\[(?P<line>\d+)\]\]|" +
                   "|".join(re.escape(token) for token in WILDCARDS))

# Where a report ends: a compiler's next diagnostic or the header line
# before it, ASan's summary, valgrind's blank line after an error.
REPORT_END = re.compile(
    r"In file included from .*"
    r"|\S.*: (warning|error|fatal error): .*"
    r"|\S.*: In (member |static member )?function .*"
    r"|\d+ (warnings?|errors?)( and \d+ errors?)? generated\."
    r"|SUMMARY: AddressSanitizer: .*"
    r"|==\d+== ?")

# A frame of an AddressSanitizer report that names a file: its function and
# the file; and the functions that are the libraries', not the project's.
FRAME = re.compile(r"#\d+ 0x[0-9a-fA-F]+ in (?P<function>.*) "
                   r"(?P<file>[^\s()]+?):\d+(?::\d+)?")
LIBRARY_FUNCTION = re.compile(r"std::.*|operator (new|delete)\b.*"
                              r"|(malloc|calloc|realloc|free)\b.*")

# How a reader runs each tool's command, from the project's root.
SEE_IT_WITH = {
    "gcc": "g++ -std=c++20 -Wall -fsyntax-only -I. lessons/{lesson}.cpp",
    "clang": "clang++ -std=c++20 -Wall -fsyntax-only -I. lessons/{lesson}.cpp",
    "clang-tidy": "clang-tidy lessons/{lesson}.cpp -- -std=c++20 -I.",
    "asan": "ASAN_OPTIONS=exitcode=23 build/default/lessons/lesson_{lesson}_asan",
    "memcheck": "valgrind --error-exitcode=99 "
                "build/default/lessons/lesson_{lesson}_memcheck",
    "browser-asan": "node web/lessons/run_lesson.js "
                    "build/web/site/lessons/{lesson}.js 23",
}


class LessonError(Exception):
    """A lesson file that does not say its tests as check_lesson.py reads
    them."""


@dataclasses.dataclass
class Line:
    """A line a tool must print: its forms, and the versions it is for."""
    forms: list
    low: int = 0
    high: float = float("inf")

    def patterns(self):
        return [pattern(form) for form in self.forms]


@dataclasses.dataclass
class Check:
    """One tool's test of a lesson: its table prose and its lines."""
    tool: str
    caught_by: str = ""
    not_caught: str = ""
    lines: list = dataclasses.field(default_factory=list)
    faults: list = dataclasses.field(default_factory=list)

    def versioned(self):
        return any(line.low or line.high != float("inf")
                   for line in self.lines)

    def lines_for(self, version):
        return [line for line in self.lines
                if version is None or line.low <= version <= line.high]

    def problem(self):
        """What makes the check one that cannot be run, or None."""
        if self.not_caught:
            if self.caught_by or self.lines:
                return "'not caught', yet a 'caught by' line or a line to print"
            return None
        if not (self.caught_by and self.lines):
            return "needs both a 'caught by' line and a line it must print"
        # The report of each version: the first line for it.
        versions = {line.low for line in self.lines} | {
            line.high + 1 for line in self.lines if line.high != float("inf")}
        reports = {form for version in versions | {0}
                   for line in self.lines_for(version)[:1]
                   for form in line.forms}
        if self.tool in ("gcc", "clang") and not all(
                re.search(r": error: |\[-W[\w+-]+\]$", form)
                for form in reports):
            return "a report that is neither an error nor names its -W flag"
        if self.tool == "clang-tidy" and not all(
                re.search(r"\[[\w.-]+[,\]]", form) for form in reports):
            return "a report that names no check"
        return None


@dataclasses.dataclass
class Lesson:
    """A lesson file's table prose and its tests, in the file's order."""
    path: Path
    design: str = ""
    rule: str = ""
    mistake: str = ""
    checks: dict = dataclasses.field(default_factory=dict)
    output: list = None
    mended: bool = False
    prose: dict = dataclasses.field(default_factory=dict)

    @property
    def name(self):
        return self.path.stem


def pattern(text):
    """The regular expression of an expected line."""
    parts, position = [], 0
    for token in TOKEN.finditer(text):
        parts.append(re.escape(text[position:token.start()]))
        if token["line"]:
            # That line, maybe with a column, and no longer number.
            parts.append(token["line"] + r"(?::\d+)?(?!\d)")
        else:
            parts.append(WILDCARDS[token.group()])
        position = token.end()
    parts.append(re.escape(text[position:]))
    return re.compile("".join(parts))


def anchored(text, lesson, number, sources, check, where):
    """The text with each [[#@LINE±N]] made the number of its line; a line
    outside the file or one that holds no code is a fault of the check's
    test. Raises LessonError for the lesson's file named without its line."""
    def resolve(anchor):
        target = number + int(f"{anchor['sign'] or '+'}{anchor['offset'] or 0}")
        code = sources[target - 1].strip() if 0 < target <= len(sources) else ""
        if not code or code.startswith(("//", "#")):
            check.faults.append(f"{where}: [[#@LINE…]] names line {target}, "
                                f"which holds no code")
        return f"[[{target}]]"
    text = ANCHOR.sub(resolve, text)
    own = f"{lesson.name}.cpp:"
    at = text.find(own)
    if at >= 0 and not text.startswith("[[", at + len(own)):
        raise LessonError(f"{where}: names {lesson.path.name} without its "
                          f"line: write {own}[[#@LINE+N]]")
    return text


def add_line(check, found, where, text):
    """Adds an expectation comment's line to its check."""
    if found["how"] == "or":
        if not check.lines:
            raise LessonError(f"{where}: an 'or' line with no line above it")
        check.lines[-1].forms.append(text)
        return
    line = Line([text])
    if found["low"]:
        if check.tool not in VERSIONED:
            raise LessonError(f"{where}: {check.tool} has no versions")
        line.low = int(found["low"])
        line.high = (float("inf") if found["later"] else
                     int(found["high"] or found["low"]))
    check.lines.append(line)


def annotation(source):
    """Whether the line is one of the lesson's test annotations (an
    expectation, a table cell, an output line), which the page's listing
    leaves out."""
    return bool(EXPECTATION.fullmatch(source) or TABLE_CELL.fullmatch(source)
                or OUTPUT.fullmatch(source))


def read_prose(lesson, sources):
    """The paragraphs of the opening comment that PROSE names, each joined
    into one line."""
    current = None
    for source in sources:
        if not source.startswith("//"):
            break
        text = source[2:].strip()
        heading = next((key for key, start in PROSE.items()
                        if text.startswith(start)), None)
        if heading:
            current = heading
            text = text[len(PROSE[heading]):].lstrip(" :")
            if heading == "mend":
                text = re.sub(r"^\(the code under BREW_MENDED\):\s*", "", text)
            lesson.prose[current] = text
        elif not text or text.startswith("Table "):
            current = None
        elif current:
            lesson.prose[current] += " " + text


def read_lesson(path):
    """The lesson in the file at path; raises LessonError for a file that
    does not hold a whole lesson."""
    lesson = Lesson(Path(path))
    sources = lesson.path.read_text(encoding="utf-8").splitlines()
    read_prose(lesson, sources)
    for number, source in enumerate(sources, 1):
        where = f"{lesson.path}:{number}"
        cell = TABLE_CELL.fullmatch(source)
        if cell and cell["cell"] == "rule":
            lesson.design, _, lesson.rule = cell["text"].partition(": ")
        elif cell:
            lesson.mistake = cell["text"]
        if MENDED.fullmatch(source):
            lesson.mended = True
        output = OUTPUT.fullmatch(source)
        if output:
            lesson.output = (lesson.output or []) + [output["text"] or ""]
        found = EXPECTATION.fullmatch(source)
        if not found:
            continue
        check = lesson.checks.setdefault(found["tool"], Check(found["tool"]))
        text = found["text"].strip()
        if found["how"] == "caught by":
            check.caught_by = text
        elif found["how"] == "not caught":
            check.not_caught = text
        else:
            add_line(check, found, where,
                     anchored(text, lesson, number, sources, check, where))
    if not (lesson.design and lesson.rule and lesson.mistake):
        raise LessonError(f"{path}: no 'Table rule: DESIGN: RULE' or no "
                          f"'Table lesson: TEXT' line")
    if not lesson.mended:
        raise LessonError(f"{path}: no mend in code: the mended lines go "
                          f"under #ifdef BREW_MENDED")
    missing = [key for key in PROSE if key not in lesson.prose]
    if missing:
        raise LessonError(f"{path}: the opening comment lacks " + ", ".join(
            f"'{PROSE[key]}'" for key in missing))
    if any(tool in RUN_TIME for tool in lesson.checks):
        if "browser-asan" not in lesson.checks:
            raise LessonError(f"{path}: a program's lesson, with no "
                              f"'browser-asan' lines: what the page's "
                              f"AddressSanitizer reports, or 'not caught'")
        if lesson.output is None:
            raise LessonError(f"{path}: a program's lesson, with no "
                              f"'output:' lines: what it prints, mended")
    elif "browser-asan" in lesson.checks:
        raise LessonError(f"{path}: 'browser-asan' lines in a lesson that "
                          f"no program's tool checks")
    for check in lesson.checks.values():
        if check.problem():
            raise LessonError(f"{path}: {check.tool}: {check.problem()}")
    return lesson


def list_tests(args):
    """Prints each test the lessons ask for, for lessons/CMakeLists.txt."""
    try:
        lessons = [read_lesson(path) for path in args.lessons]
    except (LessonError, OSError) as error:
        print(error, file=sys.stderr)
        return 1
    for lesson in lessons:
        for tool in lesson.checks:
            print(lesson.name, tool, lesson.design)
    return 0


def normalize(line, root):
    """The line as the tables write it: the project's folder, the
    directories of other absolute paths, process ids, addresses, frame
    numbers, line and column numbers written `…`."""
    for folder in {str(root), str(root.resolve())}:
        line = line.replace(folder + "/", "…/")
    line = re.sub(r"(?<![\w.…])/(?:[^\s/:()]+/)*([^\s/:()]+)", r"…/\1", line)
    line = re.sub(r"==\d+==", "==…==", line)
    line = re.sub(r"0x[0-9a-fA-F]+", "0x…", line)
    line = re.sub(r"#\d+ ", "#… ", line)
    return re.sub(r"(?::\d+)+(?=:|\)|\s|$)", ":…", line)


@dataclasses.dataclass
class Search:
    """Where a search for a report got: the report's lines it found, or the
    line it missed and the printed lines nearest to it."""
    found: list = None
    missed: Line = None
    among: list = dataclasses.field(default_factory=list)


def search(printed, lines):
    """The first printed line that is the report, followed within its
    report by each later line in order; else what was missed, and the
    lines after the last one found, in the report that got furthest."""
    first, later = lines[0].patterns(), [line.patterns() for line in lines[1:]]
    best, furthest = Search(missed=lines[0], among=printed), -1
    for start, text in enumerate(printed):
        if not any(form.fullmatch(text) for form in first):
            continue
        end = start + 1
        while end < len(printed) and not REPORT_END.fullmatch(printed[end]):
            end += 1
        after, found = start + 1, [text]
        for forms in later:
            position = after
            while position < end and not any(
                    form.fullmatch(printed[position]) for form in forms):
                position += 1
            if position == end:
                break
            found.append(printed[position])
            after = position + 1
        if len(found) == len(lines):
            return Search(found=found)
        if len(found) - 1 > furthest:
            furthest = len(found) - 1
            best = Search(missed=lines[len(found)],
                          among=printed[after:end] or printed[start:end])
    return best


def misnamed_frames(printed, root):
    """The frames of an ASan report that name one of the project's files
    for a function of the standard library or of the allocator, whose code
    is never in them: a report whose lines are read wrongly."""
    base = root.resolve()
    misnamed = []
    for text in printed:
        frame = FRAME.fullmatch(text)
        if not frame or not LIBRARY_FUNCTION.fullmatch(frame["function"]):
            continue
        named = (root / frame["file"]).resolve()
        if named.is_relative_to(base) and named.is_file():
            misnamed.append(text)
    return misnamed


def nearest(expected, printed, root):
    """The printed line most like the expected one, or None."""
    if not printed:
        return None
    return max(printed, key=lambda text: difflib.SequenceMatcher(
        None, expected, normalize(text, root)).ratio())


def tool_version(tool, program):
    """(the major version, the first line of --version that names it) of a
    compiler or clang-tidy; (None, "") when it cannot tell."""
    def said(flag):
        try:
            return subprocess.run([program, flag], capture_output=True,
                                  text=True, timeout=60, check=False).stdout
        except (OSError, subprocess.TimeoutExpired):
            return ""
    number = re.search(r"\d+", said("--version" if tool == "clang-tidy"
                                    else "-dumpversion"))
    lines = [line.strip() for line in said("--version").splitlines()]
    # clang-tidy says "Debian LLVM version 14.0.6" on its second line.
    shown = next((line for line in lines if "version" in line),
                 lines[0] if lines else "")
    return (int(number.group()) if number else None), shown


def turned_off(tool, report, command):
    """(the command with the report's cause turned off, the switch); None
    for a tool whose report has no such switch (ASan, valgrind)."""
    if tool == "clang-tidy":
        check = re.search(r"\[([\w.-]+)[,\]]", report)
        switch = f"--checks=-{check.group(1)}"
        at = command.index("--") if "--" in command else len(command)
        return [*command[:at], switch, *command[at:]], switch
    if tool in ("gcc", "clang"):
        flag = re.search(r"\[-W([\w+-]+)\]$", report)
        switch = f"-Wno-{flag.group(1)}" if flag else "-E"
        return [*command, switch], switch
    return None


def run_command(command, args, exitcode=None):
    """(status, the tool's diagnostics, the program's standard output) of
    the command, with {exitcode} made exitcode; exits when it cannot run."""
    def filled(text):
        return text if exitcode is None else text.replace("{exitcode}",
                                                          str(exitcode))
    environment = dict(os.environ)
    for setting in args.env:
        name, _, value = setting.partition("=")
        environment[name] = filled(value)
    command = [filled(part) for part in command]
    try:
        result = subprocess.run(command, cwd=args.cwd, env=environment,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=300, check=False)
    except (OSError, subprocess.TimeoutExpired) as error:
        sys.exit(f"could not run {command[0]}: {error}")
    # clang-tidy writes its diagnostics on standard output, the others on
    # standard error.
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    if args.tool == "clang-tidy":
        return result.returncode, out, ""
    return result.returncode, err, out


def expected_lines(lesson, args):
    """The lines the tool must print, for its version; exits when the
    lesson names none for it."""
    check = lesson.checks.get(args.tool)
    if check is None:
        sys.exit(f"{lesson.path}: no lines for {args.tool}")
    if check.faults:
        sys.exit("\n".join(check.faults))
    if check.not_caught:
        return []
    version = None
    if check.versioned():
        version = args.version
        if version is None:
            sys.exit(f"cannot tell which version {args.argv[0]} is")
        print(f"{args.tool} version: {version}")
    lines = check.lines_for(version)
    if not lines:
        sys.exit(f"{lesson.path}: no lines for {args.tool} {version}")
    return lines


def verdict(args, lines, status, printed, wanted):
    """(the report's lines found, the problems); the lines only when none."""
    problems = []
    if wanted is None:
        wanted = 1 if re.search(r": (fatal )?error: ", lines[0].forms[0]) else 0
    if status != wanted:
        problems.append(f"exit status {status}, expected {wanted}")
    result = search(printed, lines)
    if result.found is None:
        root = args.lesson.parent.parent
        closest = nearest(result.missed.forms[0], result.among, root)
        expected = re.sub(r"\[\[(\d+)\]\]", r"\1", result.missed.forms[0])
        problems += [f"expected: {expected}",
                     f"nearest:  {closest if closest else '(nothing printed)'}"]
        return None, problems
    if args.tool in ("asan", "browser-asan"):
        root = args.lesson.parent.parent
        problems += [f"a library's frame named by the project's file: {text}"
                     for text in misnamed_frames(printed, root)]
    again = turned_off(args.tool, result.found[0], args.argv)
    if again:
        _, output, _ = run_command(again[0], args)
        if search([text.strip() for text in output.splitlines()],
                  lines).found is not None:
            problems.append(f"the report stays with {again[1]}: it is a "
                            f"text, not the tool's diagnostic")
    return result.found, problems


def clean_verdict(lesson, args, status, diagnostics, output):
    """The problems of a run that must be clean: status 0, no diagnostic,
    and a program's output the lesson's, exactly."""
    problems = []
    if status != 0:
        problems.append(f"exit status {status}, expected 0")
    if args.tool == "clang-tidy":
        said = [line for line in diagnostics.splitlines()
                if re.search(r": (warning|error|note): ", line)]
    else:
        said = diagnostics.splitlines()
    if said:
        problems.append(f"it reported, where it should say nothing: {said[0]}")
    if args.tool not in COMPILE_TIME and output.splitlines() != lesson.output:
        problems.append("its output is not the lesson's 'output:' lines: "
                        + json.dumps(lesson.output))
    return problems


def whole_report(diagnostics, found, root):
    """What the tool printed from its report's first line on, the
    project's folder left out of its paths; empty when it gave no report."""
    if not found:
        return ""
    printed = diagnostics.splitlines()
    start = next(index for index, text in enumerate(printed)
                 if text.strip() == found[0])
    whole = "\n".join(printed[start:])
    for folder in {str(root), str(root.resolve())}:
        whole = whole.replace(folder + "/", "")
    return whole


def check_lesson(args):
    """Runs one lesson test."""
    args.lesson = Path(args.lesson)
    for kept in (args.matched, args.report):
        if kept and Path(kept).exists():
            Path(kept).unlink()
    try:
        lesson = read_lesson(args.lesson)
        lines = expected_lines(lesson, args) if not args.clean else []
    except LessonError as error:
        sys.exit(str(error))
    clean = args.clean or not lines
    problems, found, runs = [], None, []
    for exitcode in args.exitcode or [None]:
        if args.given:
            # A run made elsewhere (the page's), as its status and files.
            status = args.given_status
            diagnostics, output = (Path(path).read_text(encoding="utf-8")
                                   for path in args.given)
        else:
            status, diagnostics, output = run_command(args.argv, args,
                                                      exitcode)
        runs.append((exitcode, diagnostics, output))
        if clean:
            failures = clean_verdict(lesson, args, status, diagnostics, output)
        else:
            printed = [text.strip() for text in diagnostics.splitlines()]
            found, failures = verdict(args, lines, status, printed, exitcode)
        problems += [f"(exit code {exitcode}) {failure}" if exitcode
                     is not None else failure for failure in failures]
    root = args.lesson.parent.parent
    shown = [normalize(text, root) for text in found or []]
    if args.report:
        Path(args.report).parent.mkdir(parents=True, exist_ok=True)
        Path(args.report).write_text(json.dumps({
            "tool": args.tool, "program": Path(args.argv[0]).name,
            "version": args.version_line, "passed": not problems,
            "lines": shown, "whole": whole_report(runs[-1][1], found, root),
            "status": status},
            ensure_ascii=False) + "\n", encoding="utf-8")
    if problems:
        print("ran:", " ".join(args.argv))
        for exitcode, diagnostics, output in runs:
            if output:
                print("--- its output:")
                print(output, end="")
            print("--- what it reported:")
            print(diagnostics, end="")
        print("---")
        for problem in problems:
            print("FAILED:", problem)
        return 0 if args.record_only else 1
    if clean:
        print("clean: status 0, nothing reported"
              + ("" if args.tool in COMPILE_TIME else ", the lesson's output"))
        return 0
    print("matched:", shown[0])
    if args.matched:
        Path(args.matched).parent.mkdir(parents=True, exist_ok=True)
        Path(args.matched).write_text(shown[0] + "\n", encoding="utf-8")
    return 0


def table_rows(lessons, args):
    """(each lesson with its rows, the problems): a row per test."""
    problems, shown = [], set()
    rendered = []
    for lesson in lessons:
        rows = []
        for tool, check in lesson.checks.items():
            name = f"lesson.{lesson.name}.{tool}"
            see = SEE_IT_WITH[tool].format(lesson=lesson.name)
            if tool == "browser-asan":
                # Its test runs in the web build: the line as the file has it.
                rows.append({"caught_by": f"not caught: {check.not_caught}"
                             if check.not_caught else check.caught_by,
                             "line": check.lines[0].forms[0] if check.lines
                             else "(no report; status 0)", "see": see})
                continue
            shown.add(name)
            path = Path(args.matched_dir) / f"{name}.txt"
            if name not in args.tests:
                problems.append(f"{name}: a row, but no such test here")
            elif not path.exists():
                problems.append(f"{name}: no matched line (run the test)")
            else:
                rows.append({"caught_by": check.caught_by,
                             "line": path.read_text(encoding="utf-8").strip(),
                             "see": see})
        rendered.append({"design": lesson.design, "rule": lesson.rule,
                         "file": lesson.path.name, "mistake": lesson.mistake,
                         "rows": rows})
    for name in sorted(set(args.tests) - shown):
        problems.append(f"{name}: a test with no row in any lesson")
    return rendered, problems


def render_tables(args):
    """Writes the lessons tables: all of them, and each design's."""
    import jinja2  # only here: the tests run without it

    try:
        lessons = [read_lesson(path) for path in args.lessons]
    except (LessonError, OSError) as error:
        sys.exit(str(error))
    rendered, problems = table_rows(lessons, args)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    environment = jinja2.Environment(
        loader=jinja2.FileSystemLoader(HERE), autoescape=False,
        undefined=jinja2.StrictUndefined, keep_trailing_newline=True,
        trim_blocks=True, lstrip_blocks=True)
    environment.filters["code"] = lambda text: "`{}`".format(
        text.replace("|", "\\|"))
    template = environment.get_template("table.md.j2")
    tables = {"all": rendered}
    for lesson in rendered:
        tables.setdefault(lesson["design"], []).append(lesson)
    out = Path(args.out_dir)
    out.mkdir(parents=True, exist_ok=True)
    for name, chosen in tables.items():
        path = out / f"{name}.md"
        path.write_text(template.render(lessons=chosen), encoding="utf-8")
        print(f"wrote {path}: {sum(len(l['rows']) for l in chosen)} rows")
    return 0


# How the page names each tool, and why a native one is not run there.
TOOL_NAMES = {"gcc": "GCC", "clang": "Clang", "clang-tidy": "clang-tidy",
              "asan": "AddressSanitizer", "memcheck": "valgrind memcheck",
              "browser-asan": "emscripten's AddressSanitizer"}
NOT_IN_BROWSER = {
    "memcheck": "it runs a native program, instruction by instruction"}


def page_data(args):
    """Writes the page's lesson data: a script that sets brew.lessons."""
    try:
        lessons = [read_lesson(path) for path in args.lessons]
    except (LessonError, OSError) as error:
        sys.exit(str(error))
    shown = []
    for lesson in lessons:
        entry = {"name": lesson.name, "design": lesson.design,
                 "file": f"lessons/{lesson.path.name}",
                 "code": [[number, source] for number, source in enumerate(
                     lesson.path.read_text(encoding="utf-8").splitlines(), 1)
                          if not annotation(source)],
                 **lesson.prose, "native": [], "built": [],
                 "output": lesson.output}
        for tool, check in lesson.checks.items():
            first = check.lines[0].forms[0] if check.lines else ""
            if tool == "browser-asan":
                entry["browser"] = {
                    "caughtBy": check.caught_by, "notCaught": check.not_caught,
                    "line": first,
                    "module": f"lessons/{lesson.name}.js",
                    "create": f"createLesson_{lesson.name}",
                    "mendedModule": f"lessons/{lesson.name}_mended.js",
                    "createMended": f"createLesson_{lesson.name}_mended"}
                if args.modules:
                    # Each module's bytes, as the page loads it.
                    entry["browser"]["bytes"] = [
                        (Path(args.modules) / f"{lesson.name}{form}.js")
                        .stat().st_size for form in ("", "_mended")]
            elif tool in RUN_TIME:
                path = Path(args.reports) / f"lesson.{lesson.name}.{tool}.json"
                got = (json.loads(path.read_text(encoding="utf-8"))
                       if path.exists() else {"whole": "", "status": None})
                entry["native"].append({
                    "tool": TOOL_NAMES[tool], "check": tool,
                    "caughtBy": check.caught_by, "status": got["status"],
                    "line": re.sub(r"\[\[\d+\]\]", "…", first),
                    "whole": got["whole"],
                    "notInBrowser": NOT_IN_BROWSER.get(tool, "")})
            else:
                path = Path(args.reports) / f"lesson.{lesson.name}.{tool}.json"
                got = (json.loads(path.read_text(encoding="utf-8"))
                       if path.exists() else
                       {"passed": False, "lines": [], "version": "",
                        "program": ""})
                entry["built"].append({**got, "tool": TOOL_NAMES[tool],
                                       "caughtBy": check.caught_by})
                if tool == "clang":
                    # For the page's own Clang: the whole file, compiled
                    # there, and the line the newest Clang prints first.
                    newest = check.lines_for(float("inf"))[0].forms[0]
                    entry["clang"] = {
                        "source": lesson.path.read_text(encoding="utf-8"),
                        "line": re.sub(r"\[\[(\d+)\]\]", r"\1", newest)}
        shown.append(entry)
    text = json.dumps(shown, ensure_ascii=False, indent=1)
    out = Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("// Written by lessons/check_lesson.py from the lesson "
                   "files: the page's lessons.\n"
                   f"(globalThis.brew ??= {{}}).lessons = {text};\n",
                   encoding="utf-8")
    print(f"wrote {out}: {len(shown)} lessons")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    tests = sub.add_parser("tests", help="list the tests the lessons ask for")
    tests.add_argument("lessons", nargs="+")
    tests.set_defaults(run=list_tests)
    check = sub.add_parser("check", help="run one lesson test")
    check.add_argument("--lesson", required=True)
    check.add_argument("--tool", required=True, choices=sorted(SEE_IT_WITH))
    check.add_argument("--exitcode", type=int, action="append")
    check.add_argument("--clean", action="store_true")
    check.add_argument("--env", action="append", default=[])
    check.add_argument("--cwd")
    check.add_argument("--matched")
    check.add_argument("--report")
    check.add_argument("--record-only", action="store_true")
    check.add_argument("--given", nargs=2, metavar=("REPORT", "OUTPUT"))
    check.add_argument("--given-status", type=int)
    check.add_argument("argv", nargs="*", metavar="COMMAND")
    check.set_defaults(run=check_lesson)
    tables = sub.add_parser("tables", help="render the lessons tables")
    tables.add_argument("lessons", nargs="+")
    tables.add_argument("--matched-dir", required=True)
    tables.add_argument("--out-dir", required=True)
    tables.add_argument("--tests", nargs="+", required=True)
    tables.set_defaults(run=render_tables)
    page = sub.add_parser("page", help="write the page's lesson data")
    page.add_argument("lessons", nargs="+")
    page.add_argument("--reports", required=True)
    page.add_argument("--out", required=True)
    page.add_argument("--modules")
    page.set_defaults(run=page_data)
    args = parser.parse_args()
    if args.run is check_lesson:
        if bool(args.given) == bool(args.argv) or (
                args.given and (args.given_status is None or
                                len(args.exitcode or []) > 1)):
            parser.error("check takes a COMMAND, or --given and "
                         "--given-status with at most one --exitcode")
        if args.given:
            args.argv = ["(given)"]
        args.version, args.version_line = (
            tool_version(args.tool, args.argv[0])
            if args.tool in COMPILE_TIME and not args.given else (None, ""))
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
