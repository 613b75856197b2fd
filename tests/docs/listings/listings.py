"""What GCC and Clang make of a design's listing file, and its statements.

    listings.py make SOURCE --name NAME --root ROOT --page PAGE
                     --folder FOLDER --data JSON --output FRAGMENT
                     --objdump OBJDUMP --flags FLAGS [--warnings FLAGS]
                     [--depfile FILE] --compiler CXX...
    listings.py check SOURCE --name NAME --data JSON --page PAGE

`make` compiles SOURCE (DESIGN/kit_listing.cpp) with each
compiler and FLAGS, disassembles the object (objdump -d -r
--no-show-raw-insn -C) and keeps the functions that its line
"// listing: shows NAME, ..." names, trimmed of what moves with the build:
an address becomes a label, a relocation the symbol it names, and an
indirect call through OFFSET(%reg) is marked with what that slot holds in
the object's virtual tables. It writes them to JSON, and the region
"listing NAME" of PAGE to FRAGMENT (listing.md.j2); the first compiler
writes FILE, the headers it read, for the build.

Every other line "// listing: [FUNCTION |] MEASURE | GCC N, Clang N" states
a fact of FUNCTION's listings (by default, the function defined below it),
for each compiler it names; a comment line indented two spaces more
continues it. MEASURE is one of:
    returns            the function is only `mov $N,%eax` and `ret`
    calls NAME         it holds N calls or jumps to NAME
    indirect calls     it holds N indirect calls or jumps, destructors apart
    destructor calls   it holds N indirect calls through a destructor's slot
A name matches each function whose name, without its parameters, is it or
ends in "::" and it; a function's cold part counts as part of it.
`check` says which statements do not hold in JSON's listings. If PAGE's
listings were made with other tools than JSON's, it says so instead and
exits with status 77: the statements are about PAGE's listings.
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import textwrap
from pathlib import Path

SKIPPED = 77
OBJDUMP = ["-d", "-r", "--no-show-raw-insn", "-C"]
SECTION = re.compile(r"Disassembly of section (.+):")
SYMBOL = re.compile(r"([0-9a-f]+) <(.+)>:")
INSTRUCTION = re.compile(r"\s*([0-9a-f]+):\t(.*)")
RELOCATION = re.compile(r"\t+([0-9a-f]+): (R_\S+)\t(.*)")
TABLE_RELOCATIONS = re.compile(r"RELOCATION RECORDS FOR \[(.+)\]:")
TABLE_ENTRY = re.compile(r"([0-9a-f]+) R_X86_64_64\s+(.+)")
ADDRESS = re.compile(r"([0-9a-f]+) <(.*)>")  # a branch's operand
ADDRESS_NOTE = re.compile(r"\s+# [0-9a-f]+ <.*>$")
PADDING = re.compile(r"nop|xchg\s+%ax,%ax|cs nop|data16")
SHOWN = re.compile(r"(\S+)\s*(.*?)(?:\s+# (.*))?")
MADE_WITH = re.compile(r"<!-- made with: (.+) -->")
FIRST_SLOT = 0x10  # past the offset to the top and the type's information
FOLDED = 20  # lines, past which a listing is shown folded


def plain(name):
    """A function's name without its parameters, qualifiers and tags."""
    depth = 0
    for index, character in enumerate(name):
        depth += {"<": 1, ">": -1}.get(character, 0)
        if depth == 0 and character in "([" and not name[:index].endswith(
                "operator"):
            return name[:index].strip()
    return name.strip()


def member(name):
    """The part of a qualified name after its last "::" outside <>."""
    depth, start = 0, 0
    for index, character in enumerate(plain(name)):
        depth += {"<": 1, ">": -1}.get(character, 0)
        if depth == 0 and name.startswith("::", index):
            start = index + 2
    return name[start:]


def matches(name, wanted):
    name, wanted = plain(name), plain(wanted)
    return name == wanted or name.endswith("::" + wanted)


def symbol_and_offset(text):
    """("operator new(unsigned long)", -4) from "operator new(...)-0x4"."""
    match = re.fullmatch(r"(.*?)(?:([+-])0x([0-9a-f]+))?", text)
    offset = int(match[3] or "0", 16)
    return match[1], -offset if match[2] == "-" else offset


class Instruction:
    def __init__(self, address, text):
        self.address, self.text, self.relocation = address, text, None


class Part:
    """The code under one symbol: a function, or the cold part of one."""

    def __init__(self, section, name, start):
        self.section, self.name, self.start = section, name, start
        self.function = re.sub(r" \[clone \.cold(\.\d+)?\]$", "", name)
        self.instructions = []

    def end_of(self, index):
        """Where the instruction at INDEX ends: the next one's address."""
        if index + 1 < len(self.instructions):
            return self.instructions[index + 1].address
        relocation = self.instructions[index].relocation
        return relocation[0] + 4 if relocation else None


def parts_of(disassembly):
    parts, section = [], None
    for line in disassembly.splitlines():
        if match := SECTION.fullmatch(line):
            section = match[1]
        elif match := SYMBOL.fullmatch(line):
            parts.append(Part(section, match[2], int(match[1], 16)))
        elif (match := RELOCATION.fullmatch(line)) and parts:
            parts[-1].instructions[-1].relocation = (int(match[1], 16),
                                                     match[3])
        elif (match := INSTRUCTION.fullmatch(line)) and parts:
            parts[-1].instructions.append(
                Instruction(int(match[1], 16), match[2]))
    return parts


def slots_of(relocations):
    """{offset of a slot: the members it holds in the object's virtual
    tables}, from `objdump -r -C`: a table's section is named _ZTV...."""
    slots, table = {}, False
    for line in relocations.splitlines():
        if match := TABLE_RELOCATIONS.fullmatch(line):
            table = "_ZTV" in match[1]
        elif table and (match := TABLE_ENTRY.fullmatch(line)):
            slot = int(match[1], 16) - FIRST_SLOT
            name = symbol_and_offset(match[2])[0]
            if slot >= 0 and name != "__cxa_pure_virtual":
                slots.setdefault(slot, set()).add(member(name))
    return slots


class Function:
    """A function's parts, as trimmed lines: the first part, then its cold
    part; its branches' targets become labels .L1, .L2, ... in order."""

    def __init__(self, parts, slots):
        self.name = parts[0].function
        self.parts, self.slots = parts, slots
        self.starts = {part.name: (part.section, part.start) for part in parts}
        places = {(part.section, instruction.address)
                  for part in parts for instruction in part.instructions}
        targets = set()
        for part in parts:
            for index, instruction in enumerate(part.instructions):
                target = self.target(part, index)
                if target in places:
                    targets.add(target)
        order = [(part.section, instruction.address) for part in parts
                 for instruction in part.instructions]
        self.labels = {place: f".L{number}" for number, place in enumerate(
            sorted(targets, key=order.index), start=1)}

    def target(self, part, index):
        """(section, address) of what an instruction's address or
        relocation names, or the symbol's name if it is outside."""
        instruction = part.instructions[index]
        if instruction.relocation:
            at, text = instruction.relocation
            symbol, offset = symbol_and_offset(text)
            offset += part.end_of(index) - at
            if symbol in self.starts:
                section, start = self.starts[symbol]
                return section, start + offset
            if symbol in {part.section for part in self.parts}:
                return symbol, offset
            return symbol + (f"+{offset:#x}" if offset else "")
        operands = instruction.text.partition(" ")[2].strip()
        if match := ADDRESS.fullmatch(operands):
            return part.section, int(match[1], 16)
        return None

    def line(self, part, index):
        instruction = part.instructions[index]
        text = ADDRESS_NOTE.sub("", instruction.text)
        mnemonic, _, operands = text.partition(" ")
        target = self.target(part, index)
        label = self.labels.get(target)
        branch = mnemonic.startswith("j") or mnemonic == "call"
        if branch and (named := ADDRESS.fullmatch(operands.strip())):
            outside = target if isinstance(target, str) else named[2]
            text = text[:len(text) - len(operands.lstrip())] + (label or
                                                                outside)
        elif target and isinstance(target, str):
            text += f"  # {target}"
        elif label:
            text += f"  # {label}"
        slot = re.fullmatch(r"\s*\*(0x[0-9a-f]+)?\(%\w+\)", operands)
        if branch and slot:
            held = self.slots.get(int(slot[1] or "0", 16))
            if held:
                text += "  # virtual " + " / ".join(sorted(held))
        return text

    def lines(self):
        shown = []
        for part in self.parts:
            body = [(instruction, self.line(part, index))
                    for index, instruction in enumerate(part.instructions)]
            while body and PADDING.match(body[-1][1]):
                body.pop()
            shown.append(part.name + ":")
            for instruction, text in body:
                label = self.labels.get((part.section, instruction.address))
                if label:
                    shown.append(label + ":")
                shown.append(" " * 8 + text)
        return shown


def paragraph(text):
    """A paragraph or list item filled to 79 columns, each span in
    backticks kept on one line."""
    kept = re.sub(r"`[^`]*`", lambda span: span[0].replace(" ", "\0"),
                  " ".join(text.split()))
    indent = "  " if kept.startswith("- ") else ""
    return textwrap.fill(kept, 79, subsequent_indent=indent,
                         break_long_words=False,
                         break_on_hyphens=False).replace("\0", " ") + "\n"


def run(command, **options):
    """The command's standard output; its errors go to this one's, and a
    failure ends this script with the command's status."""
    done = subprocess.run(command, stdout=subprocess.PIPE, text=True,
                          check=False, **options)
    if done.returncode != 0:
        sys.exit(f"listings.py: {Path(command[0]).name} failed "
                 f"(status {done.returncode})")
    return done.stdout


def identify(compiler, flags):
    """The compiler's family and version, its standard library's name and
    the macro that dates it, from the compiler's own macros."""
    macros = dict(re.findall(r"#define (\S+) (.*)", run(
        [compiler, *flags, "-x", "c++", "-E", "-dM", "-"],
        input="#include <version>\n")))
    if "__clang__" in macros:
        family, parts = "Clang", ("__clang_major__", "__clang_minor__",
                                  "__clang_patchlevel__")
    elif "__GNUC__" in macros:
        family, parts = "GCC", ("__GNUC__", "__GNUC_MINOR__",
                                "__GNUC_PATCHLEVEL__")
    else:
        sys.exit(f"listings.py: {compiler} is neither GCC nor Clang")
    version = ".".join(macros[part] for part in parts)
    made = {"family": family, "tool": f"{family} {version}"}
    for library, macro, release in (("libstdc++", "__GLIBCXX__",
                                     "_GLIBCXX_RELEASE"),
                                    ("libc++", "_LIBCPP_VERSION", None)):
        if macro in macros:
            made.update(library=f"{library} {macros.get(release, '')}".strip(),
                        macro=macro, value=macros[macro])
            return made
    sys.exit(f"listings.py: {compiler} uses neither libstdc++ nor libc++")


def listing(compiler, arguments, flags, depfile):
    """The compiler's identity and its trimmed functions."""
    made = identify(compiler, flags)
    folder = Path(arguments.folder)
    folder.mkdir(parents=True, exist_ok=True)
    objects = folder / f"{made['family']}.o"
    dependencies = ["-MD", "-MF", str(depfile), "-MQ", arguments.output] \
        if depfile else []
    run([compiler, *flags, *shlex.split(arguments.warnings), *dependencies,
         "-I", arguments.root, "-c", arguments.source, "-o", str(objects)])
    parts = parts_of(run([arguments.objdump, *OBJDUMP, str(objects)]))
    slots = slots_of(run([arguments.objdump, "-r", "-C", str(objects)]))
    wanted = shown_names(Path(arguments.source))
    grouped = {}
    for part in parts:
        if any(matches(part.function, name) for name in wanted):
            grouped.setdefault(part.function, []).append(part)
    made["functions"] = [{"name": name, "lines": Function(group,
                                                          slots).lines()}
                         for name, group in grouped.items()]
    return made


def objdump_tool(objdump):
    """"GNU objdump 2.40", from its first line of --version."""
    first = run([objdump, "--version"]).splitlines()[0]
    return f"{first.split()[0]} objdump {first.split()[-1]}"


class Statement:
    """One "// listing:" line: a measure of a function, per compiler."""

    MEASURES = ("returns", "calls ", "indirect calls", "destructor calls")

    def __init__(self, where, function, measure, values):
        self.where, self.function, self.measure = where, function, measure
        self.values = {family: int(number)
                       for family, number in re.findall(r"(\w+) (\d+)",
                                                        values)}
        if not measure.startswith(self.MEASURES) or not self.values:
            sys.exit(f"{where}: not a statement this tool knows: {measure} "
                     f"| {values}")

    def sentence(self):
        """The statement in words, as the page shows it."""
        groups = {}
        for family, number in self.values.items():
            groups.setdefault(number, []).append(family)
        verb, count, tail = self.words()
        said = ", ".join(f"{count(number)} with {' and '.join(families)}"
                         for number, families in groups.items())
        return f"`{self.function}` {verb} {said}{tail}."

    def words(self):
        def many(one, more):
            return lambda n: one if n == 1 else f"no {more}" if n == 0 \
                else f"{n} {more}"
        if self.measure == "returns":
            return ("only returns", lambda n: f"the constant {n} "
                    f"(`mov ${n:#x},%eax`, then `ret`)", "")
        if self.measure == "indirect calls":
            return ("holds", many("1 indirect call", "indirect calls"),
                    ", destructors apart")
        if self.measure == "destructor calls":
            return ("holds", many("1 virtual destructor call",
                                  "virtual destructor calls"), "")
        name = self.measure.removeprefix("calls ")
        return (f"calls `{name}`", lambda n: "once" if n == 1 else
                "never" if n == 0 else f"{n} times", "")


def comment_lines(source):
    """(line number, text) of each "// listing:" line, its continuation
    lines joined to it, and (line number, None) for each line of code."""
    found = []
    for number, line in enumerate(
            source.read_text(encoding="utf-8").splitlines(), start=1):
        text = line.strip()
        if text.startswith("// listing:"):
            found.append((number, text.removeprefix("// listing:").strip()))
        elif re.match(r"//   ", text) and found and found[-1][1]:
            found[-1] = (found[-1][0], found[-1][1] + " " + text[2:].strip())
        elif text and not text.startswith("//"):
            found.append((number, None))
        else:
            found.append((number, ""))
    return found


def shown_names(source):
    return [name.strip() for _, text in comment_lines(source)
            if text and text.startswith("shows ")
            for name in text.removeprefix("shows ").split(",")]


def statements_of(source):
    """Every statement, each about the function it names or else the one
    whose definition is the next line of code."""
    statements, waiting = [], []
    lines = source.read_text(encoding="utf-8").splitlines()
    for number, text in comment_lines(source):
        where = f"{source.name}:{number}"
        if text is None:
            defined = re.search(r"(\w+)\(", lines[number - 1])
            for fields in waiting:
                if not defined:
                    sys.exit(f"{fields[0]}: no function defined below")
                statements.append(Statement(fields[0], defined[1],
                                            *fields[1:]))
            waiting = []
        elif text and not text.startswith("shows "):
            fields = [field.strip() for field in text.split("|")]
            if len(fields) == 3:
                statements.append(Statement(where, *fields))
            elif len(fields) == 2:
                waiting.append((where, *fields))
            else:
                sys.exit(f"{where}: a statement is [FUNCTION |] MEASURE | "
                         "VALUES")
    return statements


def measured(statement, function):
    """What the function's lines give for the statement's measure: a
    number, or for "returns" the constant, else a description."""
    shown = [SHOWN.fullmatch(line.strip()) for line in function["lines"]
             if line.startswith(" ")]
    branches = [(match[2], match[3] or "") for match in shown
                if match[1] in ("call", "jmp")]
    indirect = [note for operand, note in branches if operand.startswith("*")]
    destructor = [note for note in indirect
                  if note.startswith("virtual ~") and " / " not in note]
    if statement.measure == "returns":
        body = [(match[1], match[2]) for match in shown]
        if len(body) == 2 and body[1] == ("ret", "") and re.fullmatch(
                r"\$0x[0-9a-f]+,%eax", body[0][1]) and body[0][0] == "mov":
            return int(body[0][1][1:-5], 16)
        return f"{len(body)} instructions, not a `mov` and a `ret`"
    if statement.measure == "indirect calls":
        return len(indirect) - len(destructor)
    if statement.measure == "destructor calls":
        return len(destructor)
    name = statement.measure.removeprefix("calls ")
    return sum(1 for operand, _ in branches
               if not operand.startswith(("*", ".L")) and matches(
                   symbol_and_offset(operand)[0], name))


def failures(statement, compilers):
    """Why the statement does not hold, one line per compiler."""
    why = []
    for family, expected in statement.values.items():
        made = next((c for c in compilers if c["family"] == family), None)
        if made is None:
            why.append(f"no listing of {family} to check it against")
            continue
        found = [f for f in made["functions"]
                 if matches(f["name"], statement.function)]
        if len(found) != 1:
            why.append(f"{made['tool']}'s listings hold {len(found)} "
                       f"functions {statement.function}, not one")
            continue
        value = measured(statement, found[0])
        if value != expected:
            why.append(f"with {made['tool']}: {value}, where it says "
                       f"{expected}")
    return why


def page_made_with(page, name):
    """The tools the page's region "listing NAME" names, if it has one."""
    if not Path(page).exists():
        return None
    text = Path(page).read_text(encoding="utf-8")
    marker = f"<!-- generated: listing {name} -->\n"
    if marker not in text:
        return None
    found = MADE_WITH.match(text.split(marker, 1)[1])
    return found[1] if found else None


def check(arguments):
    data = json.loads(Path(arguments.data).read_text(encoding="utf-8"))
    shown = page_made_with(arguments.page, arguments.name)
    if shown and shown != data["made_with"]:
        print(f"{arguments.page}: its listings were made with {shown}, "
              f"and this build's with {data['made_with']}: the statements "
              "are about the page's, so they are not checked here")
        return SKIPPED
    failed = 0
    for statement in statements_of(Path(arguments.source)):
        why = failures(statement, data["compilers"])
        print(f"{statement.where}: {'does not hold' if why else 'holds'}: "
              f"{statement.sentence()}")
        for line in why:
            print(f"    {line}")
        failed += bool(why)
    print(f"statements that do not hold: {failed}" if failed else
          "every statement holds")
    return 1 if failed else 0


def make(arguments):
    import jinja2  # here: check needs no templates

    flags = shlex.split(arguments.flags)
    depfile = arguments.depfile
    compilers = []
    for compiler in arguments.compiler:
        compilers.append(listing(compiler, arguments, flags, depfile))
        depfile = None  # the first compiler's headers are the build's
    tools = [f"{c['tool']} with {c['library']} ({c['macro']} {c['value']})"
             for c in compilers]
    objdump = objdump_tool(arguments.objdump)
    data = {"made_with": "; ".join([*tools, objdump]),
            "compilers": compilers}
    source = Path(arguments.source)
    page_folder = Path(arguments.page).parent
    environment = jinja2.Environment(
        loader=jinja2.FileSystemLoader(Path(__file__).parent),
        autoescape=False, undefined=jinja2.StrictUndefined,
        keep_trailing_newline=True, trim_blocks=True, lstrip_blocks=True)
    environment.filters["paragraph"] = paragraph
    text = environment.get_template("listing.md.j2").render(
        data, name=arguments.name, flags=arguments.flags, objdump=objdump,
        command=" ".join(["objdump", *OBJDUMP]), folded=FOLDED,
        source=source.relative_to(arguments.root).as_posix(),
        link=Path(os.path.relpath(source, page_folder)).as_posix(),
        statements=[s.sentence() for s in statements_of(source)])
    Path(arguments.data).write_text(json.dumps(data, indent=1) + "\n",
                                    encoding="utf-8")
    output = Path(arguments.output)
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(text, encoding="utf-8")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    for command, run_it in (("make", make), ("check", check)):
        sub = commands.add_parser(command)
        sub.set_defaults(run=run_it)
        sub.add_argument("source", help="the design's listing file")
        sub.add_argument("--name", required=True, help="the design")
        sub.add_argument("--data", required=True, help="the listings, JSON")
        sub.add_argument("--page", required=True, help="the design's page")
    made = commands.choices["make"]
    made.add_argument("--root", required=True, help="the project's root")
    made.add_argument("--folder", required=True, help="for the objects")
    made.add_argument("--output", required=True, help="the fragment")
    made.add_argument("--objdump", required=True)
    made.add_argument("--flags", required=True, help="compile flags")
    made.add_argument("--warnings", default="", help="warning flags")
    made.add_argument("--depfile", help="the headers read, for the build")
    made.add_argument("--compiler", action="append", required=True)
    arguments = parser.parse_args()
    return arguments.run(arguments)


if __name__ == "__main__":
    sys.exit(main())
