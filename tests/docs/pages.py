"""Fills the generated regions of the Markdown pages, the one writer of them all.

    pages.py --root ROOT --build BUILD check PAGE...
    pages.py --root ROOT --build BUILD setup --staged STAGED --ctest CTEST
    pages.py --root ROOT --build BUILD step --staged STAGED --name WHAT
        -- COMMAND...
    pages.py --root ROOT --build BUILD write --staged STAGED PAGE...

A region is the lines between a marker and the next end marker, which must
come before the next marker:

    <!-- generated: KIND NAME -->
    ...
    <!-- end -->

For KIND `file`, NAME is a path from the project's root, shown whole in a
```text fence. For KIND `designs`, NAME is a snippet's name: the region
shows, for each design of BUILD/designs.json in its order, a link to its
README (from the root) with its title's tagline, then the lines of its
main.cpp between `// snippet NAME` and `// end snippet NAME`, in a ```cpp
fence. For any other KIND the region holds, verbatim, the fragment
BUILD/docs/fragments/KIND/NAME.md that the build or a docs test produced.
Each page is rendered to BUILD/docs/pages/PAGE; `check` compares it with the
page in the tree.

Regenerating writes nothing in the tree until every step has passed. A step
that rewrites a kept file copies it to STAGED/kept/PATH (PATH from the root)
and rewrites the copy; what it renders from one goes to
STAGED/fragments/KIND/NAME.md. `write`, the last step, renders every page
from STAGED's files before the build's and the tree's; only once every page
renders does it write the pages and copy the kept files into the tree, and
the staged fragments into BUILD, where `check` then finds what the pages show.
`setup` runs the tests that produce fragments (CTest fixture docs_fragments,
and what that fixture needs), `step` any other step; when one fails, its
last lines say what that means.
"""

import argparse
import difflib
import json
import re
import shlex
import subprocess
import sys
import tempfile
import textwrap
import xml.etree.ElementTree as ElementTree
from pathlib import Path

REGENERATE = "cmake --workflow --preset regenerate"
MARKER = re.compile(r"<!-- generated: (\S+) (\S+) -->\n")
END = "<!-- end -->\n"


class Stale(Exception):
    """A page that cannot be rendered, and why."""


class Sources:
    """Where the regions' texts are read: the staged files first, if any."""

    def __init__(self, root, build, staged=None):
        self.build = build
        self.files = [root]
        self.fragments = [build / "docs" / "fragments"]
        # What makes a missing fragment: the build, when a page is checked;
        # when regenerating, a step before, so a fault of the tools.
        build_it = shlex.join(["cmake", "--build", str(build)])
        self.remedy = f"; build it with: {build_it}"
        if staged:
            self.files.insert(0, staged / "kept")
            self.fragments.insert(0, staged / "fragments")
            self.remedy = ""

    @staticmethod
    def first(folders, name):
        return next((f / name for f in folders if (f / name).exists()),
                    folders[-1] / name)

    def read(self, name):
        path = self.first(self.files, name)
        if not path.exists():
            raise Stale(f"no file {name}")
        return path.read_text(encoding="utf-8")

    def region(self, kind, name):
        """The text between a region's markers."""
        if kind == "file":
            text = self.read(name)
            if not text.endswith("\n"):
                raise Stale(f"{name} does not end in a newline")
            return "```text\n" + text + "```\n"
        if kind == "designs":
            return self.designs(name)
        path = self.first(self.fragments, Path(kind, name + ".md"))
        if not path.exists():
            raise Stale(f"region '{kind} {name}': no fragment {path}: the "
                        f"producer of kind {kind} has not written it"
                        f"{self.remedy}")
        return path.read_text(encoding="utf-8")

    def designs(self, name):
        """Each design's link, tagline and snippet NAME, in the build's
        order of the designs."""
        listed = self.build / "designs.json"
        if not listed.exists():
            raise Stale(f"region 'designs {name}': no {listed}; configure "
                        "the build")
        out = []
        for design in json.loads(listed.read_text(encoding="utf-8"))[
                "designs"]:
            design = design["name"]
            title = self.read(f"{design}/README.md").partition("\n")[0]
            tagline = title.partition(": ")[2] or title.removeprefix("# ")
            out += [f"**[{design}]({design}/README.md)**: {tagline}.\n",
                    "```cpp\n", *snippet(self.read(f"{design}/main.cpp"),
                                         f"{design}/main.cpp", name),
                    "```\n", "\n"]
        return "".join(out[:-1])


def snippet(text, path, name):
    """The lines of TEXT, the file PATH, between its lines `// snippet NAME`
    and `// end snippet NAME`, their common indentation taken off."""
    lines = text.splitlines(keepends=True)
    start = [i for i, line in enumerate(lines)
             if re.fullmatch(rf"\s*// snippet {name}\b.*\n?", line)]
    end = [i for i, line in enumerate(lines)
           if line.strip() == f"// end snippet {name}"]
    if len(start) != 1 or len(end) != 1 or end[0] < start[0]:
        raise Stale(f"{path} must have one line `// snippet {name}` and, "
                    f"after it, one line `// end snippet {name}`; it has "
                    f"{len(start)} and {len(end)}")
    return textwrap.dedent("".join(lines[start[0] + 1:end[0]])).splitlines(
        keepends=True)


def render(text, sources):
    """The page with every region filled; fenced blocks outside regions are
    left alone, so that a page can show the marker syntax itself."""
    lines = text.splitlines(keepends=True)
    out, fenced, i = [], False, 0
    while i < len(lines):
        line = lines[i]
        out.append(line)
        i += 1
        if line.startswith("```"):
            fenced = not fenced
        marker = None if fenced else MARKER.fullmatch(line)
        if not marker:
            continue
        kind, name = marker.groups()
        end = next((j for j in range(i, len(lines))
                    if lines[j] == END or MARKER.fullmatch(lines[j])), None)
        if end is None or lines[end] != END:
            raise Stale(f"line {i}: region '{kind} {name}' has no "
                        f"{END.strip()} before the next region or the end")
        out.append(sources.region(kind, name))
        out.append(END)
        i = end + 1
    return "".join(out)


def rendered(args, pages, sources):
    """{page: (text in the tree, rendering)}, each rendering also written
    to BUILD; None, once each failure is printed, if a page fails."""
    found, ok = {}, True
    for page in pages:
        try:
            text = (args.root / page).read_text(encoding="utf-8")
            new = render(text, sources)
        except (Stale, OSError) as error:
            print(f"{page}: {error}")
            ok = False
            continue
        path = args.build / "docs" / "pages" / page
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(new, encoding="utf-8")
        found[page] = text, new
    return found if ok else None


def made_elsewhere(text, new):
    """NEW, with each region whose `<!-- made with: TOOLS -->` line names
    other tools in TEXT kept as TEXT has it, and said: this build cannot
    remake it, so it is not stale."""
    region = re.compile(r"^(<!-- generated: (\S+ \S+) -->)\n<!-- made with: "
                        r"([^\n]+) -->\n.*?^" + END, re.DOTALL | re.MULTILINE)
    shown = {match[2]: match for match in region.finditer(text)}

    def kept(match):
        old = shown.get(match[2])
        if not old or old[3] == match[3]:
            return match[0]
        print(f"region '{match[2]}': made with {old[3]}; this build has "
              f"{match[3]}, so it is not compared")
        return old[0]
    return region.sub(kept, new)


def check(args):
    found = rendered(args, args.pages, Sources(args.root, args.build))
    if found is None:
        return 1
    ok = True
    for page, (text, new) in found.items():
        new = made_elsewhere(text, new)
        if text == new:
            print(f"{page}: up to date")
            continue
        ok = False
        diff = list(difflib.unified_diff(text.splitlines(keepends=True),
                                         new.splitlines(keepends=True),
                                         page, "rendered", n=1))
        sys.stdout.writelines(diff[:40])
        if len(diff) > 40:
            print(f"... and {len(diff) - 40} more lines of difference")
        print(f"{page} is stale; regenerate with: {REGENERATE}")
    return 0 if ok else 1


def stopped(args, what, meaning, then=None):
    """The last lines of a regenerating that stopped: what failed, what
    that means for the tree, where the fault lies, and a command to try."""
    kept = args.staged / "kept"
    moved = [str(p.relative_to(kept)) for p in sorted(kept.rglob("*"))
             if p.is_file() and not same(p, args.root / p.relative_to(kept))]
    if kept.is_relative_to(args.root):
        kept = kept.relative_to(args.root)
    left = (f" The kept files that would change are left in {kept}/: "
            f"{', '.join(moved)}." if moved else "")
    print()
    for text in (f"regenerate stopped: {what}.",
                 "Nothing in the tree was rewritten, no page and no kept "
                 "file: they are written together at the end, once every "
                 f"step has passed.{left}", meaning):
        print(textwrap.fill(text, 79, break_long_words=False,
                            break_on_hyphens=False))
    if then:
        print(f"  {then}")


def same(path, other):
    """Whether two files hold the same bytes; a missing one differs."""
    return other.exists() and path.read_bytes() == other.read_bytes()


def step(args):
    """Runs one step, its output shown as it comes."""
    program = args.program[1:] if args.program[:1] == ["--"] else args.program
    traceback = False
    with subprocess.Popen(program, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, encoding="utf-8",
                          errors="replace") as run:
        for line in run.stdout:
            sys.stdout.write(line)
            traceback = traceback or line.startswith("Traceback (most recent")
    if run.returncode == 0:
        return 0
    if traceback:
        meaning = ("A tool failed itself (the Python traceback above): the "
                   "fault is in the tools, not in your code.")
    else:
        meaning = ("Its output above says what it found in the project as it "
                   "is now: if your change touched that, the fault is in "
                   "your change; if not, it is in the tools.")
    stopped(args, f"{args.name} failed (exit status {run.returncode})",
            meaning)
    return 1


def setup(args):
    """Runs every test that sets up fixture docs_fragments; CTest adds the
    tests that set up the fixtures those require."""
    listing = json.loads(subprocess.run(
        [args.ctest, "--test-dir", args.build, "--show-only=json-v1"],
        check=True, capture_output=True, encoding="utf-8").stdout)
    names = [test["name"] for test in listing["tests"]
             if any(p["name"] == "FIXTURES_SETUP" and "docs_fragments" in
                    p["value"] for p in test.get("properties", []))]
    if not names:
        print("no test sets up docs_fragments")
        return 0
    pattern = "^(" + "|".join(re.escape(name) for name in names) + ")$"
    with tempfile.TemporaryDirectory() as scratch:
        junit = Path(scratch) / "tests.xml"
        done = subprocess.run(
            [args.ctest, "--test-dir", args.build, "--output-on-failure",
             "-R", pattern, "--output-junit", junit], check=False)
        cases = (ElementTree.parse(junit).getroot().iter("testcase")
                 if junit.exists() else [])
        failed = [case.get("name") for case in cases
                  if case.get("status") == "fail"]
    if done.returncode == 0:
        return 0
    if not failed:
        stopped(args, f"CTest exited with status {done.returncode}",
                "CTest could not run the tests: the fault is in the tools.")
        return 1
    again = shlex.join(["ctest", "--test-dir", str(args.build),
                        "--output-on-failure", "-R",
                        "^(" + "|".join(map(re.escape, failed)) + ")$"])
    if len(failed) == 1:
        words = "test", "its output is", "The test checks", "it checks", "it"
    else:
        words = "tests", "their output is", "The tests check", "they check", \
            "them"
    stopped(args, f"{words[0]} {', '.join(failed)} failed ({words[1]} above)",
            f"{words[2]} the project as it is now: if your change touched "
            f"what {words[3]}, the fault is in your change; if not, it is in "
            f"the tools. Run {words[4]} alone with:", again)
    return 1


def write(args):
    sources = Sources(args.root, args.build, args.staged)
    found = rendered(args, args.pages, sources)
    if found is None:
        stopped(args, "a page could not be rendered (above)",
                "A region without its end marker is a fault of that page, "
                "in your edit if you edited it; a missing fragment is a "
                "fault of the tools.")
        return 1
    kept = args.staged / "kept"
    rewritten = []
    for path in sorted(p for p in kept.rglob("*") if p.is_file()):
        name = path.relative_to(kept)
        if not same(path, args.root / name):
            (args.root / name).write_bytes(path.read_bytes())
            rewritten.append(str(name))
    for page, (text, new) in found.items():
        if text != new:
            (args.root / page).write_text(new, encoding="utf-8")
            rewritten.append(page)
    # The build's fragments become those the pages now show, so that the
    # pages' checks in this build pass without building again.
    staged = args.staged / "fragments"
    for path in sorted(p for p in staged.rglob("*") if p.is_file()):
        fragment = args.build / "docs" / "fragments" / path.relative_to(staged)
        fragment.parent.mkdir(parents=True, exist_ok=True)
        fragment.write_bytes(path.read_bytes())
    for name in rewritten:
        print(f"{name}: rewritten")
    if not rewritten:
        print("every page and kept file was up to date: nothing rewritten")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, type=Path,
                        help="the project's root")
    parser.add_argument("--build", required=True, type=Path,
                        help="the build folder")
    sub = parser.add_subparsers(dest="command", required=True)
    checking = sub.add_parser("check", help="each page against its rendering")
    checking.add_argument("pages", nargs="+", help="pages, from the root")
    checking.set_defaults(run=check)
    testing = sub.add_parser("setup", help="runs the fragments' tests")
    testing.add_argument("--ctest", required=True, help="CTest")
    testing.set_defaults(run=setup)
    running = sub.add_parser("step", help="runs one step of regenerating")
    running.add_argument("--name", required=True, help="what the step does")
    running.add_argument("program", nargs=argparse.REMAINDER,
                         metavar="COMMAND", help="the step's command")
    running.set_defaults(run=step)
    writing = sub.add_parser("write", help="writes the pages and kept files")
    writing.add_argument("pages", nargs="+", help="pages, from the root")
    writing.set_defaults(run=write)
    for command in (testing, running, writing):
        command.add_argument("--staged", required=True, type=Path,
                             help="what regenerating has written so far")
    args = parser.parse_args()
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
