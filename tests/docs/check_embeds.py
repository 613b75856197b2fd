"""Checks the files that README.md shows: each block after a comment
`<!-- embedme PATH -->` is that file.

    check_embeds.py EMBEDME README.md

Runs `embedme --verify`, which fails on any difference but one: it ignores a
difference in whitespace at the end of a block, such as a transcript's final
empty line. So each block that shows a whole file is also compared byte for
byte: embedme writes the file's text and a newline before the closing fence.
`embedme README.md` (the docs target) rewrites the blocks.
"""

import os
import re
import subprocess
import sys

# The comment, then at once the fenced block.
EMBED = re.compile(r"<!-- embedme (?P<path>\S+?) -->\n"
                   r"```[^\n]*\n(?P<body>.*?)^```", re.DOTALL | re.MULTILINE)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    embedme, readme = sys.argv[1:]
    folder = os.path.dirname(os.path.abspath(readme))
    verify = subprocess.run([embedme, "--verify", os.path.basename(readme)],
                            cwd=folder, check=False)
    with open(readme, encoding="utf-8") as file:
        text = file.read()
    stale = []
    shown = 0
    for match in EMBED.finditer(text):
        path = match.group("path")
        if "#L" in path:
            continue  # a part of a file: embedme's check alone
        shown += 1
        with open(os.path.join(folder, path), encoding="utf-8") as file:
            expected = file.read() + "\n"
        if match.group("body") != expected:
            stale.append(path)
    for path in stale:
        print(f"{readme}: the block after <!-- embedme {path} --> is not "
              "that file, byte for byte")
    if not shown:
        print(f"{readme}: no whole file shown")
        sys.exit(1)
    if verify.returncode != 0 or stale:
        print("regenerate with: cmake --preset docs && "
              "cmake --build --preset docs --target docs")
        sys.exit(1)
    print(f"{readme}: {shown} files shown as they are")


if __name__ == "__main__":
    main()
