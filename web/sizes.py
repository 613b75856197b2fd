#!/usr/bin/env python3
"""Writes brew_sizes.js, the sizes of the site as built, for the page.

    sizes.py SITE ANSWERS CALLS BASES

SITE is the site's folder; ANSWERS and CALLS are its modules
(brew_answers.js, brew_calls.js), each a .js file with its .wasm inside, in
base64; BASES is the answering module built with brewtype's two bases
alone, so that the difference in .wasm is what brewtype's compiled-in
drinks cost. Writes SITE/brew_sizes.js, which sets the page's `brew.sizes`, in
bytes:
  {"before": {"files": [...], "bytes": ..., "gzipped": ...},
   "whole": {"files": N, "bytes": ..., "gzipped": ...},
   "files": [every file of the site, by its path in it],
   "modules": {"brew_answers": {"js": ..., "wasm": ...},
               "brew_calls": {"js": ..., "wasm": ..., "names": ...}},
   "brewtypeDrinks": {"wasm": ...},
   "compiler": {"files": N, "bytes": ..., "gzipped": ...}}
"before" holds what the page loads before its first answer: index.html and
the scripts and style sheets it names; the page loads the rest after. The
whole site counts every file in the folder, this one among them. Prints the
two totals. "compiler" is what the page loads only when a learner changes a
design's code: the compiler/ folder, editor.js and compile_worker.js.
"""

import argparse
import base64
import gzip
import html.parser
import json
import pathlib
import re

OUT = "brew_sizes.js"
# What the page loads only when a learner changes a design's code: npm's
# Clang and what the build made with it, the editor and the compile worker.
COMPILER = "compiler/"
COMPILER_FILES = ("editor.js", "compile_worker.js")


def wasm_of(module):
    """The .wasm inside a module's .js."""
    found = re.search(r"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)",
                      module.read_text(encoding="utf-8"))
    if not found:
        raise SystemExit(f"{module}: no .wasm inside (built without -sSINGLE_FILE?)")
    return base64.b64decode(found.group(1))


def number(wasm, at):
    """The unsigned LEB128 number at `at`, and where it ends."""
    value = shift = 0
    while True:
        byte = wasm[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def name_section_size(wasm):
    """The bytes of the custom section "name", or 0."""
    at = 8
    while at < len(wasm):
        kind = wasm[at]
        size, at = number(wasm, at + 1)
        if kind == 0:
            length, start = number(wasm, at)
            if wasm[start:start + length] == b"name":
                return size
        at += size
    return 0


class Loaded(html.parser.HTMLParser):
    """The local files a page names in its script and style sheet tags."""

    def __init__(self):
        super().__init__()
        self.files = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        named = (attrs.get("src") if tag == "script" else
                 attrs.get("href") if tag == "link" and
                 attrs.get("rel") == "stylesheet" else None)
        if named and ":" not in named:
            self.files.append(named)


MEASURED = {}


def amount(paths):
    """The files' bytes and gzipped bytes, each file measured once."""
    total = {"bytes": 0, "gzipped": 0}
    for path in paths:
        data = path.read_bytes()
        if MEASURED.get(path, (None,))[0] != data:
            MEASURED[path] = (data, len(gzip.compress(data, 9, mtime=0)))
        total["bytes"] += len(data)
        total["gzipped"] += MEASURED[path][1]
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for name in ("site", "answers", "calls", "bases"):
        parser.add_argument(name, type=pathlib.Path)
    args = parser.parse_args()
    answers, calls = wasm_of(args.answers), wasm_of(args.calls)
    page = Loaded()
    page.feed((args.site / "index.html").read_text(encoding="utf-8"))
    before = ["index.html", *page.files]
    out = args.site / OUT
    # The file measures itself: written until its size holds.
    text = ""
    for _ in range(4):
        files = sorted(p for p in args.site.rglob("*") if p.is_file())
        names = [p.relative_to(args.site).as_posix() for p in files]
        if OUT not in names:
            names.append(OUT)
            files.append(out)
            out.write_text(text, encoding="utf-8")
        compiler = [p for p, name in zip(files, names)
                    if name.startswith(COMPILER) or name in COMPILER_FILES]
        sizes = {
            "before": {"files": before,
                       **amount(args.site / name for name in before)},
            "whole": {"files": len(files), **amount(files)},
            "files": names,
            "modules": {
                "brew_answers": {"js": args.answers.stat().st_size,
                                 "wasm": len(answers)},
                "brew_calls": {"js": args.calls.stat().st_size,
                               "wasm": len(calls),
                               "names": name_section_size(calls)},
            },
            "brewtypeDrinks": {"wasm": len(answers) - len(wasm_of(args.bases))},
            "compiler": {"files": len(compiler), **amount(compiler)},
        }
        written = ("// The sizes of this site as built, in bytes (web/sizes.py).\n"
                   f"(globalThis.brew ??= {{}}).sizes = {json.dumps(sizes)};\n")
        if written == text:
            break
        text = written
        out.write_text(text, encoding="utf-8")
    kb = lambda a: f"{a['bytes'] / 1024:.1f} KB ({a['gzipped'] / 1024:.1f} KB gzipped)"
    print(f"The site: {kb(sizes['before'])} before the first answer "
          f"({', '.join(before)}); {kb(sizes['whole'])} in all, "
          f"{sizes['whole']['files']} files")


if __name__ == "__main__":
    main()
