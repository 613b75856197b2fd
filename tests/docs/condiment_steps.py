"""Follows a design's "Add a condiment" section in a copy of the project.

    condiment_steps.py --root ROOT --build BUILD --design DESIGN
        --cmake CMAKE --ctest CTEST --git GIT --fragment PATH
        [--program-test NAME...] [--clang-format CLANG_FORMAT]

The section is the part of DESIGN/README.md under "## Add a condiment". Each
of its C++ blocks goes where the words before it (since the block before)
say, in each file they link as [`name`](path), or else in the file of the
block before, at the one place they quote from that file:

    after the line `…`         before the line `…`
    in place of the line `…`   in place of the lines from `…` to `…`

where "the line that begins `…`" quotes a line's start. Each quote must match
exactly one line of the file as the blocks before left it, indentation aside.

Steps already followed in the tree are recognised instead of followed
again: a block is in place in a file when its code is there exactly as it
reads, where its words put it, judged last block first, each in the file as
the later blocks left it (a block may go before a line that a later block
replaced). When every block is in place, none is placed again, and the tests
and the diagram below need not be new: the tests must exist and pass, and
the diagram must hold what the blocks declare. When only some are, the
steps fail, naming each block missing and its file.

The copy holds the files git lists (tracked, or new and not ignored) in a
folder whose path has a space and a letter outside ASCII. It is configured
with the default preset and the docs on. The blocks reach the files they
change and the C and C++ files that include one, or a file that does,
those that configure writes among them; only
this is built: each target that compiles a file they reach, and each other
file the build makes from one; the program DESIGN and, if the blocks change
its sources, each whole-program test NAME; PATH, the class diagram's
fragment (from the build folder); and each file the build makes that a test
to be run names in its command (a kit's answering program, say). The steps pass when the changed files are
as clang-format leaves them; the build succeeds; every test that names
DESIGN or a file the blocks reach (the docs tests aside) passes, and one at
least is not in BUILD, the build the section starts from; and the diagram,
beside the page's, gains each class that a block declares in DESIGN's
headers, with an arrow, and each field a block adds to a class there.
"""

import argparse
import collections
import json
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SECTION = "## Add a condiment"
FENCE = re.compile(r"( *)```(\w*)\s*")
LINK = re.compile(r"\[`[^`]+`\]\(([^)#\s]+)\)")
PLACE = re.compile(r"in place of the lines from `([^`]+)` to `([^`]+)`"
                   r"|(after|before|in place of) the line (that begins )?"
                   r"`([^`]+)`", re.IGNORECASE)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCES = (".h", ".cpp", ".c")
CLASS = re.compile(r"\s*(?:class|struct)\s+(\w+)\b(?!\s*;)")
FIELD = re.compile(r"\s*(?!return\b|using\b|typename\b)[\w:<>]+\s*[*&]?\s+"
                   r"(\w+)(\s*=[^;]*)?;\s*(//.*)?")


class Failed(Exception):
    """A step that failed, and why."""


class Block:
    """A block of the section: its code, and where its words put it."""

    def __init__(self, number, code, files, place):
        self.number, self.code, self.files = number, code, files
        first, last, how, begins, line = place.groups()
        self.how, self.begins = (how or "").lower(), bool(begins)
        if first:
            self.how, self.quotes = "in place of the lines", (first, last)
        else:
            self.quotes = (line,)

    def __str__(self):
        return f"block {self.number} ({self.code[0].strip()} …)"

    def find(self, lines, quote, path):
        """The index of the one line of LINES that QUOTE matches."""
        found = [i for i, line in enumerate(lines) if self.quoted(line, quote)]
        if len(found) != 1:
            raise Failed(f"{self}: {len(found)} lines of {path} match "
                         f"`{quote}`; its words must quote exactly one, as "
                         "the file reads once clang-format has formatted it")
        return found[0]

    def quoted(self, line, quote):
        """Whether LINE is the line QUOTE stands for, indentation aside."""
        return (line.strip().startswith(quote) if self.begins
                else line.strip() == quote)

    def span(self, lines, name):
        """Where in LINES, the file NAME, the code goes: the slice it
        replaces, empty when it goes after or before a line."""
        first = self.find(lines, self.quotes[0], name)
        last = self.find(lines, self.quotes[-1], name)
        if last < first:
            raise Failed(f"{self}: in {name}, `{self.quotes[-1]}` comes "
                         f"before `{self.quotes[0]}`")
        if self.how == "after":
            return first + 1, first + 1
        if self.how == "before":
            return first, first
        return first, last + 1

    def place(self, copy):
        """Puts the code in each of its files in COPY."""
        for name in self.files:
            path = copy / name
            lines = path.read_text(encoding="utf-8").splitlines(keepends=True)
            first, last = self.span(lines, name)
            lines[first:last] = self.code
            path.write_text("".join(lines), encoding="utf-8")
            print(f"{self}: at line {first + 1} of {name}")

    def undone(self, lines, name):
        """LINES, the file NAME, as they were before this block, if the
        block is in them exactly as it reads and where its words put it:
        placing it again in what is returned gives LINES back. None if not.
        A line that the block replaced comes back as its quote; the lines
        between two quoted ones, which the words do not give, as one line
        that no quote matches."""
        code = [line.rstrip() for line in self.code]
        text = [line.rstrip() for line in lines]
        if self.how == "in place of the lines" and self.quotes[0] != \
                self.quotes[1]:
            replaced = [self.quotes[0] + "\n", "\0\n", self.quotes[1] + "\n"]
        elif self.how.startswith("in place of"):
            replaced = [self.quotes[0] + "\n"]
        else:
            replaced = []
        for start in range(len(lines) - len(code) + 1):
            if text[start:start + len(code)] != code:
                continue
            before = lines[:start] + replaced + lines[start + len(code):]
            try:
                first, last = self.span(before, name)
            except Failed:
                continue
            if (first, last - first) == (start, len(replaced)):
                return before
        return None


def section(page, root):
    """The lines of the page's "Add a condiment" section."""
    lines = page.read_text(encoding="utf-8").splitlines(keepends=True)
    starts = [i for i, line in enumerate(lines) if line.startswith(SECTION)]
    if len(starts) != 1:
        raise Failed(f"{page.relative_to(root)}: {len(starts)} sections "
                     f"begin \"{SECTION}\"")
    end = next((i for i in range(starts[0] + 1, len(lines))
                if lines[i].startswith("## ")), len(lines))
    return lines[starts[0] + 1:end]


def linked(words, page, root):
    """The files, from ROOT, that WORDS link as [`name`](path); a folder
    is not one."""
    files = []
    for target in LINK.findall(words):
        path = (page.parent / target).resolve()
        if not path.exists() or root not in path.parents:
            raise Failed(f"{page.relative_to(root)}: the link {target} is "
                         "not in the project")
        if path.is_file():
            files.append(path.relative_to(root))
    return files


def blocks(page, root):
    """The section's C++ blocks, each with the files and place its words
    give it."""
    found, words, files, fence, code = [], [], [], None, []
    for line in section(page, root):
        opening = FENCE.fullmatch(line.rstrip("\n"))
        if fence is None and opening:
            fence, code = opening.groups(), []
        elif fence is None:
            words.append(line.strip())
        elif opening and not opening.group(2):
            text = " ".join(words)
            if fence[1] == "cpp":
                files = linked(text, page, root) or files
                places = list(PLACE.finditer(text))
                number = len(found) + 1
                if not files or len(places) != 1:
                    raise Failed(
                        f"{page.relative_to(root)}: the words before C++ "
                        f"block {number} name "
                        f"{len(files)} files and {len(places)} places; they "
                        "must name a file (or follow a block that did) and "
                        "one place")
                found.append(Block(number, code, files, places[0]))
            fence, words = None, []
        else:
            indent = " " * len(fence[0])
            code.append(line.removeprefix(indent) if line.strip() else "\n")
    if not found:
        raise Failed(f"{page.relative_to(root)}: its \"{SECTION}\" section "
                     "has no C++ block")
    return found


def copy_tree(git, root, copy):
    """Copies the files git lists (tracked, or new and not ignored), but
    those in a build folder, from ROOT into COPY."""
    listed = subprocess.run(
        [git, "-C", root, "ls-files", "-z", "--cached", "--others",
         "--exclude-standard"], check=True, capture_output=True).stdout
    names = [Path(name) for name in listed.decode().split("\0") if name]
    builds = {name.parent for name in names if name.name == "CMakeCache.txt"}
    for name in names:
        source = root / name
        if source.is_file() and not builds.intersection(name.parents):
            (copy / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, copy / name)


def run(command, why, **options):
    """Runs COMMAND, its output shown; a failure fails with WHY."""
    print("$", shlex.join(str(word) for word in command), flush=True)
    started = time.monotonic()
    if subprocess.run(command, check=False, **options).returncode != 0:
        raise Failed(why)
    print(f"({time.monotonic() - started:.0f} s)", flush=True)


def made_from(cmake, build, changed, unmade=None):
    """What the build makes straight from a file of CHANGED, as Ninja (the
    default preset's generator) knows it: each target that compiles one,
    and each other file made from one. The files that no rule names
    (headers, another build's sources) are added to UNMADE."""
    wanted = set()
    for path in sorted(changed):
        query = subprocess.run(
            [cmake, "--build", build, "--", "-t", "query", path],
            check=False, capture_output=True, text=True)
        if query.returncode != 0:
            if unmade is not None:
                unmade.add(path)
            continue
        for output in re.findall(r"^    (\S.*)$", query.stdout, re.MULTILINE):
            target = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
            if target:
                wanted.add(target.group(1))
            elif not Path(output).is_absolute() and output != "build.ninja":
                wanted.add(output)
    return sorted(wanted)


def included(path, name, found):
    """Whether `#include "NAME"` in PATH names a file of FOUND: the one
    beside PATH, if there is one, else any whose path ends in NAME."""
    beside = path.parent / name
    if beside.is_file():
        return beside.resolve() in found
    parts = Path(name).parts
    return any(f.parts[-len(parts):] == parts for f in found)


def reached(copy, changed):
    """CHANGED, and each C or C++ file of COPY that includes one of them, or
    includes a file that does."""
    includes = {path: INCLUDE.findall(path.read_text(encoding="utf-8"))
                for path in copy.rglob("*") if path.suffix in SOURCES}
    found = set(changed)
    while True:
        more = {path for path, names in includes.items() if path not in found
                and any(included(path, n, found) for n in names)}
        if not more:
            return found
        found |= more


def tests(ctest, build, design, files=(), root=None):
    """The tests of the build, the docs tests aside: the names of those that
    name the design, the names of the others whose command names one of
    FILES (wholly or from ROOT), and a pattern that selects them all."""
    listing = json.loads(subprocess.run(
        [ctest, "--test-dir", build, "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout)
    named = {str(f) for f in files} | {f.relative_to(root).as_posix()
                                       for f in files}
    pattern = f"(^|[./]){design}([._/]|$)"
    names, others = set(), set()
    for test in listing["tests"]:
        labels = [p["value"] for p in test.get("properties", [])
                  if p["name"] == "LABELS"]
        if "docs" in sum(labels, []):
            continue
        if re.search(pattern, test["name"]):
            names.add(test["name"])
        elif named.intersection(test.get("command", [])):
            others.add(test["name"])
    if others:
        pattern += "|^(" + "|".join(map(re.escape, sorted(others))) + ")$"
    return names, others, pattern


def run_by(ctest, cmake, build, selected):
    """The files the build makes that the tests SELECTED name in their
    commands, as Ninja names them (from BUILD)."""
    listing = json.loads(subprocess.run(
        [ctest, "--test-dir", build, "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout)
    made = set(re.findall(r"^(.+): \S+$", subprocess.run(
        [cmake, "--build", build, "--", "-t", "targets", "all"], check=True,
        capture_output=True, text=True).stdout, re.MULTILINE))
    named = set()
    for test in listing["tests"]:
        if test["name"] not in selected:
            continue
        for word in test.get("command", []):
            path = Path(word)
            if path.is_absolute() and build in path.parents:
                relative = path.relative_to(build).as_posix()
                if relative in made:
                    named.add(relative)
    return sorted(named)


def declared(placed, copy, design):
    """(classes, fields) that the blocks declare in the design's headers;
    a block that declares a class adds no field of its own."""
    classes, fields = set(), set()
    for block in placed:
        if not any(name.parts[0] == design and name.suffix == ".h"
                   for name in block.files):
            continue
        named = {m.group(1) for m in map(CLASS.match, block.code) if m}
        classes |= named
        if not named:
            fields |= {m.group(1) for m in map(FIELD.fullmatch,
                                               (c.rstrip() for c in
                                                block.code)) if m}
    return classes, fields


def region(page, kind, name):
    """The text of the page's generated region KIND NAME."""
    text = page.read_text(encoding="utf-8")
    found = re.search(rf"<!-- generated: {kind} {name} -->\n(.*?)<!-- end -->",
                      text, re.DOTALL)
    if not found:
        raise Failed(f"{page}: no generated region '{kind} {name}'")
    return found.group(1)


def check_diagram(fragment, page, classes, fields, held=False):
    """Fails unless the diagram gains each class, with an arrow from it,
    and each field, beside the page's; or, if HELD, holds each (the page
    may show them already)."""
    new = fragment.read_text(encoding="utf-8").splitlines()
    gained = new
    if not held:
        old = region(page, fragment.parent.name, fragment.stem).splitlines()
        gained = list((collections.Counter(new) -
                       collections.Counter(old)).elements())
    wanted = {f"class {c}": rf"\s*class {c}\b.*" for c in classes}
    wanted |= {f"an arrow from {c}": rf"\s*{c} \S+ \S+.*" for c in classes}
    wanted |= {f"field {f}": rf"\s*[-+#]\S.* {f}" for f in fields}
    missing = [what for what, pattern in wanted.items()
               if not any(re.fullmatch(pattern, line) for line in gained)]
    verb, lines = ("holds", "its lines") if held else ("gains",
                                                        "the lines it gains")
    if not wanted or missing:
        raise Failed(f"the class diagram lacks "
                     f"{', '.join(missing) or 'any class or field'}; {lines}: "
                     f"{' / '.join(l.strip() for l in gained)}")
    print(f"the class diagram {verb} {', '.join(sorted(wanted))}")


def build_copy(arguments, copy, changed, files):
    """Configures and builds the copy; returns its build folder."""
    build = copy / "build" / "default"
    run([arguments.cmake, "--preset", "default", "-B", build,
         "-DBREW_DOCS=ON"], "the copy does not configure", cwd=copy)
    # The sources configure writes (such as a kit's programs) reach them too.
    files |= reached(copy, changed)
    unmade = set()
    wanted = made_from(arguments.cmake, build, files, unmade)
    sources = sorted(f.relative_to(copy).as_posix() for f in unmade
                     if f.suffix != ".h")
    if sources:
        print("reached, but compiled by no rule of this build:", *sources,
              sep="\n  ")
    if arguments.design in made_from(arguments.cmake, build, changed):
        wanted += arguments.program_test
    wanted += [arguments.design, arguments.fragment]
    run([arguments.cmake, "--build", build, "--target",
         *dict.fromkeys(wanted)], "the copy does not build")
    return build


def in_place(placed, copy):
    """Which blocks of PLACED are in COPY already: judged last block first,
    each in its files as the later blocks left them, so that a block may go
    beside a line that a later one replaced. Returns (in place, missing),
    each a list of (block, file), and {file: its lines as they were before
    the blocks found}."""
    files = {name: (copy / name).read_text(encoding="utf-8")
             .splitlines(keepends=True)
             for block in placed for name in block.files}
    found, missing = [], []
    for block in reversed(placed):
        here, gone = [], []
        for name in block.files:
            before = block.undone(files[name], name)
            if before is None:
                gone.append((block, name))
            else:
                files[name] = before
                here.append((block, name))
        found[:0], missing[:0] = here, gone
    return found, missing, files


def steps_taken(placed, copy):
    """Whether the blocks are in COPY already (True) or none is (False);
    fails, naming those missing, when only some are."""
    found, missing, _ = in_place(placed, copy)
    if found and missing:
        there = sorted({str(block.number) for block, _ in found}, key=int)
        raise Failed(
            "the steps are in the tree in part: "
            + "; ".join(f"{block} is not in {name}" for block, name in missing)
            + ", as it reads where its words put it, though "
            + (f"block {there[0]} is" if len(there) == 1 else
               f"blocks {', '.join(there)} are")
            + ": "
            "follow the steps missing, or undo the others")
    for block, name in found:
        print(f"{block}: in place in {name}")
    return bool(found)


def follow(arguments, copy):
    """Follows the section's steps in COPY, a copy of the project, or, if
    they were followed in the tree already, checks what they made."""
    page = copy / arguments.design / "README.md"
    placed = blocks(page, copy)
    taken = steps_taken(placed, copy)
    if not taken:
        for block in placed:
            block.place(copy)
    changed = {(copy / name).resolve() for b in placed for name in b.files}
    if arguments.clang_format:
        run([arguments.clang_format, "--dry-run", "--Werror",
             *sorted(changed)],
            "the blocks, in place, are not as clang-format leaves them")
    files = reached(copy, changed)
    build = build_copy(arguments, copy, changed, files)
    names, others, pattern = tests(arguments.ctest, build, arguments.design,
                                   files, copy)
    needed = run_by(arguments.ctest, arguments.cmake, build, names | others)
    if needed:
        run([arguments.cmake, "--build", build, "--target", *needed],
            "what the tests run does not build")
    if taken:
        print(f"the steps were followed in the tree: the tests of "
              f"{arguments.design} and the class diagram need not be new")
    else:
        new = names - tests(arguments.ctest, arguments.build,
                            arguments.design)[0]
        if not new:
            raise Failed(f"no test of {arguments.design} is new: the "
                         "section's tests do not run on the condiment")
        print("new tests:", *sorted(new), sep="\n  ")
    if others:
        print("tests of files the blocks reach:", *sorted(others),
              sep="\n  ")
    run([arguments.ctest, "--test-dir", build, "--output-on-failure",
         "--no-tests=error", "-R", pattern, "-LE", "docs"],
        f"a test of {arguments.design}, or of a file the blocks reach, fails")
    check_diagram(build / arguments.fragment, page,
                  *declared(placed, copy, arguments.design), held=taken)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True, help="the project's root")
    parser.add_argument("--build", required=True, help="the docs build")
    parser.add_argument("--design", required=True, help="the design's folder")
    parser.add_argument("--cmake", required=True, help="CMake")
    parser.add_argument("--ctest", required=True, help="CTest")
    parser.add_argument("--git", required=True, help="git, to list the files")
    parser.add_argument("--fragment", required=True,
                        help="the class diagram's fragment, from a build")
    parser.add_argument("--program-test", action="append", default=[],
                        help="a whole-program test's target, built when "
                        "the blocks change the program")
    parser.add_argument("--clang-format", help="clang-format, to check the "
                        "blocks in place")
    arguments = parser.parse_args()
    root = Path(arguments.root).resolve()
    with tempfile.TemporaryDirectory(prefix="condiment steps ") as folder:
        copy = Path(folder).resolve() / "my brew café" / "brim"
        copy_tree(arguments.git, root, copy)
        try:
            follow(arguments, copy)
        except Failed as failure:
            print(f"{arguments.design}'s \"{SECTION}\" steps: {failure}")
            return 1
    print(f"{arguments.design}'s \"{SECTION}\" steps: followed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
