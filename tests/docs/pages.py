"""Fills the generated regions of the Markdown pages, the one writer of them all.

A region is the lines between a marker and the next end marker:

    <!-- generated: KIND NAME -->
    ...
    <!-- end -->

For KIND `file`, NAME is a path from the project's root, shown whole in a
```text fence. For any other KIND the region holds, verbatim, the fragment
BUILD/docs/fragments/KIND/NAME.md that the build or a docs test produced.
Each page is rendered to BUILD/docs/pages/PAGE; `check` compares it with the
page in the tree, `write` puts it there. `setup` runs the tests that produce
fragments (CTest fixture docs_fragments, and what that fixture needs).
"""

import argparse
import difflib
import json
import os
import re
import subprocess
import sys

REGENERATE = "cmake --workflow --preset regenerate"
MARKER = re.compile(r"<!-- generated: (\S+) (\S+) -->\n")
END = "<!-- end -->\n"


class Stale(Exception):
    """A page that cannot be rendered, and why."""


def region(kind, name, root, build):
    """The text between a region's markers."""
    if kind == "file":
        with open(os.path.join(root, name), encoding="utf-8") as file:
            text = file.read()
        if not text.endswith("\n"):
            raise Stale(f"{name} does not end in a newline")
        return "```text\n" + text + "```\n"
    path = os.path.join(build, "docs", "fragments", kind, name + ".md")
    if not os.path.exists(path):
        raise Stale(f"region '{kind} {name}': no fragment {path}: the "
                    f"producer of kind {kind} has not written it "
                    f"({REGENERATE} runs every producer)")
    with open(path, encoding="utf-8") as file:
        return file.read()


def render(text, root, build):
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
        try:
            end = lines.index(END, i)
        except ValueError:
            raise Stale(f"line {i}: region '{kind} {name}' has no "
                        f"{END.strip()}") from None
        out.append(region(kind, name, root, build))
        out.append(END)
        i = end + 1
    return "".join(out)


def rendered(page, root, build):
    """(the page in the tree, as rendered), writing the rendering to BUILD."""
    with open(os.path.join(root, page), encoding="utf-8") as file:
        text = file.read()
    new = render(text, root, build)
    path = os.path.join(build, "docs", "pages", page)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(new)
    return text, new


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


def check(page, text, new):
    new = made_elsewhere(text, new)
    if text == new:
        print(f"{page}: up to date")
        return True
    diff = list(difflib.unified_diff(text.splitlines(keepends=True),
                                     new.splitlines(keepends=True),
                                     page, "rendered", n=1))
    sys.stdout.writelines(diff[:40])
    if len(diff) > 40:
        print(f"... and {len(diff) - 40} more lines of difference")
    print(f"{page} is stale; regenerate with: {REGENERATE}")
    return False


def write(page, text, new, root):
    if text != new:
        with open(os.path.join(root, page), "w", encoding="utf-8") as file:
            file.write(new)
        print(f"{page}: rewritten")
    return True


def setup(ctest, build):
    """Runs every test that sets up fixture docs_fragments; CTest adds the
    tests that set up the fixtures those require."""
    listing = json.loads(subprocess.run(
        [ctest, "--test-dir", build, "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout)
    names = [test["name"] for test in listing["tests"]
             if any(p["name"] == "FIXTURES_SETUP" and "docs_fragments" in
                    p["value"] for p in test.get("properties", []))]
    if not names:
        print("no test sets up docs_fragments")
        return 0
    pattern = "^(" + "|".join(re.escape(name) for name in names) + ")$"
    return subprocess.run([ctest, "--test-dir", build, "--output-on-failure",
                           "-R", pattern], check=False).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("mode", choices=("check", "write", "setup"))
    parser.add_argument("--root", required=True, help="the project's root")
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--ctest", help="CTest, for setup")
    parser.add_argument("pages", nargs="*", help="pages, from the root")
    arguments = parser.parse_intermixed_args()
    if arguments.mode == "setup":
        return setup(arguments.ctest, arguments.build)
    ok = True
    for page in arguments.pages:
        try:
            text, new = rendered(page, arguments.root, arguments.build)
        except (Stale, OSError) as error:
            print(f"{page}: {error}")
            ok = False
            continue
        if arguments.mode == "check":
            ok = check(page, text, new) and ok
        else:
            ok = write(page, text, new, arguments.root) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
