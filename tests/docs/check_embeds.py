"""Checks the files that README.md shows: each block after a comment
`<!-- embedme PATH -->` is that file.

    check_embeds.py EMBEDME README.md

Runs `embedme --verify`, which fails on any difference but one: it ignores a
difference in whitespace at the end of a block, such as a transcript's final
empty line. So each block that shows a whole file is also compared byte for
byte. A whole file is cited with the range of all its lines, PATH#L1-LN:
without a range embedme adds a newline of its own before the closing fence,
and a reader would see an empty line that the file does not have.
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
        path, _, lines = match.group("path").partition("#")
        with open(os.path.join(folder, path), encoding="utf-8") as file:
            expected = file.read()
        whole = f"L1-L{expected.count(chr(10))}"
        if not lines:
            print(f"{readme}: cite {path} as {path}#{whole}, so that the "
                  "block ends where the file ends")
            stale.append(path)
            continue
        if lines != whole:
            # The README shows whole files only: a range that stops short
            # would let a file grow unseen.
            print(f"{readme}: {path}#{lines} is not the whole file "
                  f"({path}#{whole})")
            stale.append(path)
            continue
        shown += 1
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
