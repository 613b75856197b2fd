#!/usr/bin/env python3
"""Writes a lesson's module for the site: emscripten's output, followed by
its line table, which the module's AddressSanitizer reads to name each
frame by file and line (source_lines_library.js).

  source_lines.py --module NAME.js --map NAME.wasm.map --root DIR
                  --create FUNCTION --out SITE/NAME.js

The map is the source map that emscripten's wasm-sourcemap.py writes from
the module's DWARF: an address in the WebAssembly, a file, a line and a
column for each row. The table keeps the rows of the files under DIR (the
project), named from DIR, and marks where the other files' code runs
(file -1), so that no address in it is taken for the project's.
"""

import argparse
import json
from pathlib import Path

BASE64 = {c: i for i, c in enumerate(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")}


def vlq(segment):
    """The numbers of a source map's segment (base64 VLQ)."""
    numbers, value, shift = [], 0, 0
    for char in segment:
        digit = BASE64[char]
        value |= (digit & 31) << shift
        if digit & 32:
            shift += 5
            continue
        numbers.append(-(value >> 1) if value & 1 else value >> 1)
        value, shift = 0, 0
    return numbers


def table(source_map, root):
    """{files, rows}: the flat rows [address, file, line, column], sorted,
    with a run of other files' rows made one row of file -1."""
    files, index, rows = [], {}, []
    address = source = line = column = 0
    for segment in source_map["mappings"].split(","):
        fields = vlq(segment)
        address += fields[0]
        if len(fields) >= 4:
            source += fields[1]
            line += fields[2]
            column += fields[3]
        name = source_map["sources"][source]
        ours = not name.startswith(("/", "../")) and (root / name).is_file()
        if ours and name not in index:
            index[name] = len(files)
            files.append(name)
        row = [address, index[name], line + 1, column + 1] if ours else [
            address, -1, 0, 0]
        if rows and row[1:] == rows[-1][1:]:
            continue
        rows.append(row)
    return {"files": files, "rows": [n for row in rows for n in row]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--module", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--create", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    source_map = json.loads(Path(args.map).read_text(encoding="utf-8"))
    lines = table(source_map, Path(args.root))
    text = Path(args.module).read_text(encoding="utf-8")
    Path(args.out).write_text(
        f"{text.rstrip()}\n// The module's line table, from its DWARF "
        f"(web/lessons/source_lines.py).\n{args.create}.sourceLines = "
        f"{json.dumps(lines, separators=(',', ':'))};\n", encoding="utf-8")


if __name__ == "__main__":
    main()
