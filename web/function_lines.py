#!/usr/bin/env python3
"""Writes where each of the designs' functions is defined, from the debug
information of their kits compiled by em++ with -g, for the recording
module's steps.

    function_lines.py OUT ROOT DWARFDUMP CXXFILT OBJECT...

Reads each OBJECT's DWARF with DWARFDUMP (llvm-dwarfdump): each function
defined (a subprogram with code), its name (its linkage name, demangled by
CXXFILT, or that of the declaration it specifies) and the file and line of
its declaration, which is its definition for a function defined in its
class. OUT gets, for each function in a file under ROOT, one initializer
    {"NAME", "FILE", LINE, "TEXT", THIS},
NAME without template arguments or return type, as the module matches a
recorded function's name (each specialisation of a template is defined on
its template's line); FILE relative to ROOT; TEXT the line itself; THIS
whether it runs on an object (its DWARF names the object it is called on),
false for a static member function.
"""

import os
import re
import subprocess
import sys

DIE = re.compile(r"^(0x[0-9a-f]+):\s+DW_TAG_(\w+)")
ATTRIBUTE = re.compile(r"^\s+(DW_AT_\w+)\s+\((.*)\)$")


def dies(text):
    """Each debugging entry's tag and attributes, by its offset."""
    found = {}
    current = None
    for line in text.splitlines():
        start = DIE.match(line)
        if start:
            current = {"tag": start.group(2)}
            found[start.group(1)] = current
            continue
        attribute = ATTRIBUTE.match(line)
        if attribute and current is not None:
            current[attribute.group(1)] = attribute.group(2)
    return found


def unquoted(value):
    return value.strip().strip('"')


def without_templates(name):
    """A name with its template arguments and its return type left out."""
    out = []
    depth = 0
    for c in name:
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0:
            out.append(c)
    plain = "".join(out)
    head, paren, tail = plain.partition("(")
    return head.rsplit(" ", 1)[-1] + paren + tail


def main():
    out, root, dwarfdump, cxxfilt, objects = (sys.argv[1], sys.argv[2],
                                              sys.argv[3], sys.argv[4],
                                              sys.argv[5:])
    places = []
    for path in objects:
        text = subprocess.run([dwarfdump, "--debug-info", path], check=True,
                              capture_output=True, text=True).stdout
        found = dies(text)
        for die in found.values():
            if die["tag"] != "subprogram" or "DW_AT_low_pc" not in die:
                continue
            declared = die
            if "DW_AT_specification" in die:
                declared = found.get(
                    die["DW_AT_specification"].split()[0], die)
            linkage = (die.get("DW_AT_linkage_name")
                       or declared.get("DW_AT_linkage_name"))
            where = die if "DW_AT_decl_line" in die else declared
            if not linkage or "DW_AT_decl_file" not in where:
                continue
            places.append((unquoted(linkage), unquoted(where["DW_AT_decl_file"]),
                           int(where["DW_AT_decl_line"]),
                           "DW_AT_object_pointer" in die))
    names = subprocess.run([cxxfilt], input="\n".join(p[0] for p in places),
                           check=True, capture_output=True,
                           text=True).stdout.splitlines()
    seen = set()
    lines = ["// Written by function_lines.py from the kits' debug information."]
    for name, (_, file, line, member) in zip(names, places):
        relative = os.path.relpath(os.path.realpath(file),
                                   os.path.realpath(root))
        key = without_templates(name)
        if relative.startswith("..") or key in seen:
            continue
        seen.add(key)
        with open(os.path.join(root, relative), encoding="utf-8") as source:
            shown = source.read().splitlines()[line - 1].strip()
        escaped = shown.replace("\\", "\\\\").replace('"', '\\"')
        lines.append(f'{{"{key}", "{relative}", {line}, "{escaped}", '
                     f'{"true" if member else "false"}}},')
    with open(out, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
