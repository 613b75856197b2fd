#!/usr/bin/env python3
"""Writes the designs' record layouts, as em++ lays them out, for the
recording module's memory view.

    record_layouts.py OUT DUMP...

Each DUMP is what `em++ -Xclang -fdump-record-layouts -fsyntax-only` printed
for a design's kit. OUT gets one C++ initializer per direct member of each
of the designs' classes (not the standard library's, not the menu's):
    {"RECORD", OFFSET, "NAME", "TYPE", Kind::KIND},
and one per class, `{"RECORD", SIZE, Kind::record},` first, in the order
the dumps give them; the reader (bindings/fields.cpp) nests them.
"""

import re
import sys

START = "*** Dumping AST Record Layout"
LINE = re.compile(r"^\s*(\d+)(?::[\d-]+)? \|( +)(.*)$")
SIZE = re.compile(r"\[sizeof=(\d+),")
NUMBERS = {"int", "unsigned int", "int32_t", "std::int32_t", "size_t",
           "std::size_t", "char", "unsigned char", "short", "long"}


def plain(name):
    """A type as the demangler spells it: no "class " or "struct "."""
    return re.sub(r"\b(class|struct|union|enum) ", "", name).strip()


def designs(name):
    """Whether a record is one of the designs': in a namespace of theirs
    (brewstack's and brewswitch's are in the global one), named in upper
    camel case, as no other code's is."""
    if name.startswith(("std::", "brewmenu::", "(", "__")) or "(unnamed" in name:
        return False
    return name.startswith("brew") or name[:1].isupper()


def kind(type_name, known):
    if type_name.endswith("*"):
        return "pointer"
    if type_name.startswith("std::unique_ptr<"):
        return "owner"
    if type_name == "std::string" or type_name.startswith("std::basic_string<"):
        return "text"
    if type_name == "_Bool":
        return "flag"
    if type_name in NUMBERS:
        return "number"
    if designs(type_name):
        return "layer"
    return "other"


def records(text):
    """Each record's name, size and direct members (offset, what, type)."""
    for block in text.split(START)[1:]:
        lines = [LINE.match(line) for line in block.splitlines()]
        lines = [line for line in lines if line]
        if not lines:
            continue
        name = plain(lines[0].group(3).removesuffix(" (empty)"))
        size = SIZE.search(block)
        if not designs(name) or not size:
            continue
        members = []
        for line in lines[1:]:
            if len(line.group(2)) != 3:  # one level in: "|" and 1 + 2 spaces
                continue
            offset, what = int(line.group(1)), line.group(3)
            what = what.removesuffix(" (empty)")
            vptr = re.fullmatch(r"\((.*) vtable pointer\)", what)
            base = re.fullmatch(r"(.*) \((primary |virtual )?base\)", what)
            if vptr:
                members.append((offset, "vptr", "", "vptr"))
            elif base:
                members.append((offset, "", plain(base.group(1)), "base"))
            else:
                type_name, _, member = what.rpartition(" ")
                members.append((offset, member, plain(type_name), None))
        yield name, int(size.group(1)), members


def main():
    out, dumps = sys.argv[1], sys.argv[2:]
    found = {}
    for dump in dumps:
        with open(dump, encoding="utf-8") as file:
            for name, size, members in records(file.read()):
                found.setdefault(name, (size, members))
    lines = ["// Written by record_layouts.py from em++'s record layouts."]
    for name, (size, members) in found.items():
        lines.append(f'{{"{name}", {size}, "", "", Kind::record}},')
        for offset, member, type_name, given in members:
            what = given or kind(type_name, found)
            lines.append(f'{{"{name}", {offset}, "{member}", "{type_name}", '
                         f"Kind::{what}}},")
    with open(out, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
