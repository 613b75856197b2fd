"""The generated blocks of a Markdown file, each between two markers:

    <!-- generated: KIND NAME -->
    ...
    <!-- end -->

A generator gives the new content of each block it writes; check() reports
every block that differs, write() puts the new content in place.
"""

import difflib
import re
import sys

_BLOCK = re.compile(
    r"(<!-- generated: (?P<key>[^>]*?) -->\n)(?P<body>.*?)(<!-- end -->)",
    re.DOTALL)


def read_blocks(text):
    """The body of each generated block, by key."""
    return {m.group("key"): m.group("body") for m in _BLOCK.finditer(text)}


def mermaid(lines):
    """A fenced Mermaid block holding the given lines."""
    return "```mermaid\n" + "".join(line + "\n" for line in lines) + "```\n"


def _replace(text, generated):
    missing = set(generated) - set(read_blocks(text))
    if missing:
        raise SystemExit("no generated block for: " + ", ".join(sorted(missing)))

    def body(match):
        key = match.group("key")
        if key not in generated:
            return match.group(0)
        return match.group(1) + generated[key] + match.group(4)

    return _BLOCK.sub(body, text)


REGENERATE = "cmake --preset docs && cmake --build --preset docs --target docs"


def check(path, generated, command=REGENERATE):
    """Fails, showing the difference, if a block of `path` is not as generated."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    blocks = read_blocks(text)
    stale = 0
    for key, body in generated.items():
        if key not in blocks:
            print(f"{path}: no block marked <!-- generated: {key} -->")
            stale += 1
        elif blocks[key] != body:
            print(f"{path}: the block '{key}' differs from what was generated:")
            sys.stdout.writelines(difflib.unified_diff(
                blocks[key].splitlines(keepends=True),
                body.splitlines(keepends=True), "README", "generated"))
            stale += 1
    if stale:
        print(f"regenerate with: {command}")
        sys.exit(1)
    print(f"{path}: {len(generated)} generated blocks up to date")


def write(path, generated):
    """Puts each generated block in place in `path`."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    new = _replace(text, generated)
    if new != text:
        with open(path, "w", encoding="utf-8") as file:
            file.write(new)
        print(f"{path}: rewrote " + ", ".join(sorted(generated)))
