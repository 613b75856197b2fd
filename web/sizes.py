#!/usr/bin/env python3
"""Writes brew_sizes.js, the sizes of the site's modules, for the page.

    sizes.py OUT ANSWERS CALLS BASES

ANSWERS and CALLS are the site's modules (brew_answers.js, brew_calls.js),
each a .js file with its .wasm inside, in base64; BASES is the answering
module built with brewtype's two bases alone, so that the difference in
.wasm is what brewtype's compiled-in drinks cost. OUT defines
`brewModuleSizes`, in bytes:
  {"brew_answers": {"js": ..., "wasm": ...},
   "brew_calls": {"js": ..., "wasm": ..., "names": ...},
   "brewtypeDrinks": {"wasm": ...}}
where "names" is the recording module's name section, which names the
functions it records.
"""

import argparse
import base64
import json
import pathlib
import re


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("answers", type=pathlib.Path)
    parser.add_argument("calls", type=pathlib.Path)
    parser.add_argument("bases", type=pathlib.Path)
    args = parser.parse_args()
    answers, calls = wasm_of(args.answers), wasm_of(args.calls)
    sizes = {
        "brew_answers": {"js": args.answers.stat().st_size,
                         "wasm": len(answers)},
        "brew_calls": {"js": args.calls.stat().st_size, "wasm": len(calls),
                       "names": name_section_size(calls)},
        "brewtypeDrinks": {"wasm": len(answers) - len(wasm_of(args.bases))},
    }
    args.out.write_text(
        "// The sizes of this site's modules in bytes, as built (web/sizes.py).\n"
        f"var brewModuleSizes = {json.dumps(sizes)};\n", encoding="utf-8")


if __name__ == "__main__":
    main()
