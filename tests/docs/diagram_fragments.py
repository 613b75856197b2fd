"""Runs a diagram script of the old interface and writes its blocks as fragments.

    diagram_fragments.py FRAGMENTS SCRIPT ARGUMENT...

SCRIPT (class_diagrams.py, sequence_diagrams.py) gives each block to
readme_blocks.write(README, {"KIND NAME": text}); here that call writes
FRAGMENTS/KIND/NAME.md instead, and README is ignored. A bridge until the
diagram scripts write their fragments themselves.
"""

import os
import runpy
import sys
import types


def mermaid(lines):
    return "```mermaid\n" + "".join(line + "\n" for line in lines) + "```\n"


def main():
    fragments, script, *arguments = sys.argv[1:]

    def write(_, generated):
        for key, text in generated.items():
            kind, name = key.split(" ", 1)
            os.makedirs(os.path.join(fragments, kind), exist_ok=True)
            with open(os.path.join(fragments, kind, name + ".md"), "w",
                      encoding="utf-8") as file:
                file.write(text)

    sys.modules["readme_blocks"] = types.SimpleNamespace(mermaid=mermaid,
                                                         write=write)
    sys.path.insert(0, os.path.dirname(script))
    sys.argv = [script, *arguments]
    runpy.run_path(script, run_name="__main__")


if __name__ == "__main__":
    main()
