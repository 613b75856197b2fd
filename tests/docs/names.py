"""Checks that every name the pages cite exists under that name.

    names.py --root ROOT --build BUILD --ctest CTEST [--bench PROGRAM] PAGE...

Each span in backticks, outside fenced blocks, and each relative link target
is read by these rules, in order; a span with spaces (a command) is read
word by word, and `--preset NAME` names a preset:
- a benchmark: a name that the benchmark program lists (its family, before
  the first '/'), or that bench/*.cpp registers with BENCHMARK(...);
- a path: a word with '/', a known file extension, or a leading '.'; it
  exists in the work tree, from the root or from the page's folder (`*`
  and `<placeholder>` match any name). `build/PRESET/REST` names a preset,
  and REST, in this build;
- a test: dotted names (`brewstack.Chain.KeepsTheSameCondimentTwice`,
  `memcheck.brewtype`): whole parts of a name that `ctest -N` lists;
- a CTest name or target: a snake_case word (`kept_allocations`,
  `clang_format`): a name that `ctest -N` lists, or a name in the code or
  the CMake files;
- a class: a word starting upper case, with a lower-case letter (`Drink`,
  `MilkDecorator<Espresso>`, `CinnamonDecorator::removeCinnamon`): a class,
  struct, concept, alias or test suite declared in the project's C++ code;
  a camelCase name after it, or alone (`printOrder`, `getCost`), is a name
  in that code;
- anything else (flags, keywords, text, standard names after `std::`) is not
  a name, and not checked.
A link `[text](target)` is a path, and its `#anchor` a heading of the page it
names (of the same page, where the link is only `#anchor`).
BUILD is the docs build, which registers every test and builds every part.
"""

import argparse
import os
import re
import subprocess
import sys
from pathlib import Path

# Cited, but not in the work tree or the code, and why.
EXCEPTIONS = {
    "@mermaid-js/mermaid-cli": "an npm package",
    "CaramelDecorator": "the condiment that \"Change it\" shows how to add",
    "withCaramel": "the same, in brewswitch",
}

EXTENSIONS = (".h", ".cpp", ".c", ".sh", ".md", ".txt", ".json", ".stdout",
              ".flushes", ".py", ".yml", ".mmd", ".png", ".toml",
              ".j2")
SOURCES = (".h", ".cpp", ".c")
SKIPPED_DIRS = {".git", "node_modules"}
BENCHMARK = re.compile(r"BENCHMARK(?:_TEMPLATE\d*)?\(\s*(\w+)")


def spans(text):
    """The backticked spans and link targets outside fenced blocks."""
    outside = re.sub(r"^```.*?^```", "", text, flags=re.DOTALL | re.MULTILINE)
    outside = re.sub(r"<!--.*?-->", "", outside, flags=re.DOTALL)
    code = re.findall(r"`([^`\n]+)`", outside)
    links = re.findall(r"\]\(([^)\s]+)\)", re.sub(r"`[^`\n]+`", "", outside))
    return code, links


def slug(heading):
    """A heading's anchor, as GitHub makes it."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(page):
    """The anchors of a Markdown page's headings."""
    text = page.read_text(encoding="utf-8")
    return {slug(h) for h in re.findall(r"^#+ (.*)$", text, re.MULTILINE)}


def project_files(root):
    """The C and C++ files and the CMakeLists.txt files of the work tree,
    outside any build folder (one holding a CMakeCache.txt, wherever it is)."""
    for folder, dirs, files in os.walk(root):
        folder = Path(folder)
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and
                   not (folder / d / "CMakeCache.txt").exists()]
        yield from (folder / name for name in files
                    if name.endswith(SOURCES) or name == "CMakeLists.txt")


def listed(command):
    return subprocess.run(command, check=True, capture_output=True,
                          encoding="utf-8").stdout


class Project:
    """The names a page may cite: the code's, the build's and the tree's."""

    def __init__(self, root, build, ctest, bench):
        self.root, self.build = root, build
        code, self.cmake = [], set()
        for path in project_files(root):
            text = path.read_text(encoding="utf-8", errors="replace")
            if path.name == "CMakeLists.txt":
                self.cmake |= set(re.findall(r"[A-Za-z_]\w*", text))
            else:
                code.append(text)
        code = "\n".join(code)
        self.types = set(re.findall(
            r"\b(?:class|struct|concept|using|enum)\s+([A-Za-z_]\w*)", code))
        self.types |= set(re.findall(
            r"\b(?:TYPED_)?TEST(?:_P|_F)?\(\s*(\w+)\s*,", code))
        self.identifiers = set(re.findall(r"[A-Za-z_]\w*", code))
        self.tests = re.findall(r"Test\s+#\d+: (\S+)",
                                listed([ctest, "--test-dir", build, "-N"]))
        self.benchmarks = set(BENCHMARK.findall(code if bench is None else ""))
        for source in (root / "bench").glob("*.cpp"):
            self.benchmarks |= set(BENCHMARK.findall(source.read_text(
                encoding="utf-8")))
        if bench:
            names = listed([bench, "--benchmark_list_tests"]).split()
            self.benchmarks |= set(names) | {n.split("/")[0] for n in names}
        self.presets = set(re.findall(r'"name":\s*"([^"]+)"', (
            root / "CMakePresets.json").read_text(encoding="utf-8")))
        self.anchors = {}

    def headings(self, page):
        """The anchors of a page, read once."""
        page = page.resolve()
        if page not in self.anchors:
            self.anchors[page] = anchors(page)
        return self.anchors[page]


def found(base, pattern):
    """Whether a glob pattern, from base, names anything."""
    return next(base.glob(pattern), None) is not None


class Checker:
    """Checks the names one page cites."""

    def __init__(self, project, page):
        self.project = project
        self.page = page
        self.folder = page.parent
        self.failures = []

    def fail(self, span, why):
        self.failures.append(f"`{span}`: {why}")

    def path(self, span, word):
        word = re.sub(r"(:(\d+|…))+:?$", "", word)  # a location's line, col
        if word in EXCEPTIONS or word.startswith(("/", "~", "…", "http")):
            return
        pattern = re.sub(r"<[^>]*>", "*", word)
        parts = pattern.strip("/").split("/")
        if parts[0] == "build" and len(parts) >= 2:
            if parts[1] != "*" and parts[1] not in self.project.presets:
                self.fail(span, f"no preset {parts[1]}")
            elif len(parts) > 2 and not found(self.project.build,
                                              "/".join(parts[2:])):
                self.fail(span, "not in this build")
            return
        if any(found(base, pattern)
               for base in (self.project.root, self.folder)):
            return
        # A file's name alone: in any folder.
        if "/" not in pattern and found(self.project.root, "**/" + pattern):
            return
        self.fail(span, "no such path")

    def test(self, span, word):
        """Whole parts of a test's name; a last part ending in … is a prefix."""
        wanted = word.split(".")
        prefix = wanted[-1].endswith("…")
        wanted[-1] = wanted[-1].rstrip("…")
        for name in self.project.tests:
            parts = re.split(r"[./]", name)
            for i in range(len(parts) - len(wanted) + 1):
                found = parts[i:i + len(wanted)]
                if found[:-1] == wanted[:-1] and (
                        found[-1] == wanted[-1] or
                        prefix and found[-1].startswith(wanted[-1])):
                    return
        self.fail(span, "no such test in this build")

    def in_test_names(self, name):
        return any(name in re.split(r"[./_]", test)
                   for test in self.project.tests)

    def code_names(self, span, word):
        text = re.sub(r"\bstd::\w+", "", word)
        for name in re.findall(r"[A-Za-z_]\w*", text):
            upper = name[0].isupper() and re.search("[a-z]", name)
            camel = name[0].islower() and re.search("[A-Z]", name)
            if name in EXCEPTIONS:
                continue
            if upper and name not in self.project.types and \
                    not self.in_test_names(name):
                self.fail(span, f"no class {name} in the code")
            elif camel and name not in self.project.identifiers:
                self.fail(span, f"no name {name} in the code")

    def word(self, span, word):
        word = word.strip(",;:()")
        if not word or word.startswith("-"):
            return
        if word in self.project.benchmarks or \
                word.split("/")[0] in self.project.benchmarks:
            return
        if re.fullmatch(r"[\w.\-/*<>@~…+:]+", word) and (
                "/" in word or word.endswith(EXTENSIONS) or
                re.match(r"\.\w", word)):
            self.path(span, word)
        elif re.fullmatch(r"[A-Za-z_]\w*(\.[A-Za-z_]\w*)+…?", word):
            self.test(span, word)
        elif re.fullmatch(r"[a-z][a-z0-9]*(_[a-z0-9]+)+", word):
            if word not in self.project.tests and \
                    word not in self.project.identifiers and \
                    word not in self.project.cmake:
                self.fail(span, "no such test, target or name")
        elif re.match(r"[A-Za-z_]", word):
            self.code_names(span, word)

    def span(self, span):
        words = span.split()
        if len(words) == 1:
            self.word(span, span)
            return
        for i, word in enumerate(words):
            if words[i - 1] == "--preset" and i > 0:
                if word not in self.project.presets:
                    self.fail(span, f"no preset {word}")
            elif re.fullmatch(r"[\w.\-/*<>@~…+:]+", word) and (
                    "/" in word or word.endswith(EXTENSIONS)):
                self.word(span, word)

    def link(self, target):
        if re.match(r"\w+:", target):
            return  # a URL
        path, _, anchor = target.partition("#")
        if path:
            self.path(target, path)
        page = self.folder / path if path else self.page
        if anchor and page.suffix == ".md" and page.is_file() and \
                anchor not in self.project.headings(page):
            self.fail(target, f"no such heading in {path or 'this page'}")

    def run(self):
        code, links = spans(self.page.read_text(encoding="utf-8"))
        for span in code:
            self.span(span)
        for target in links:
            self.link(target)
        return len(code) + len(links)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, type=Path,
                        help="the project's root")
    parser.add_argument("--build", required=True, type=Path,
                        help="the docs build")
    parser.add_argument("--ctest", required=True, help="CTest, to list tests")
    parser.add_argument("--bench", help="the benchmark program, if built")
    parser.add_argument("pages", nargs="+", type=Path)
    args = parser.parse_args()
    project = Project(args.root, args.build, args.ctest, args.bench or None)
    failed = False
    for page in args.pages:
        checker = Checker(project, page)
        cited = checker.run()
        for failure in checker.failures:
            print(f"{page}: {failure}")
        failed = failed or bool(checker.failures)
        print(f"{page}: {cited} names cited, {len(checker.failures)} "
              "not found")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
