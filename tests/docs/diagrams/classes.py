"""Writes a design's class diagram, a Mermaid block, from Clang's AST.

Clang dumps the design's headers as JSON, once for each top-level name they
add to those of the standard headers they include (`-ast-list`). Drawn from
the dump: each class, class template and concept; a class's bases, fields and
member functions, each with its access (read from the access specifiers
before it, and from `class` or `struct`); a concept's
member functions that its requires-expressions ask for, and its other
constraints as written. Left out: what the compiler declares itself, deleted
functions, defaulted ones but a virtual destructor, free functions, and a
concept that asks for no member function (it only combines other concepts).

Arrows: `--|>` to a base; `o-->` for a pointer field (a raw pointer does not
own); `*-->` for a field held by value or by std::unique_ptr, or, if its type
is a template parameter, to that parameter's concept; `..|>` to a concept that
a static_assert probe, compiled by the same Clang, says the class satisfies
(a template with a class of the design that its parameters' concepts accept),
unless its base here already does.
"""

import argparse
import concurrent.futures
import json
import re
import subprocess
import tempfile
from pathlib import Path

ACCESS = {"public": "+", "protected": "#", "private": "-"}
FUNCTIONS = ("CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl")


class Clang:
    """Runs the given clang++ on a header, as C++20."""

    def __init__(self, path):
        self.path = path

    def run(self, header, *options, check=True):
        command = [self.path, "-fsyntax-only", "-x", "c++-header",
                   "-std=c++20", header]
        command += [w for option in options for w in ("-Xclang", option)]
        done = subprocess.run(command, capture_output=True,
                              encoding="utf-8")
        if check and done.returncode != 0:
            raise SystemExit(f"{header} does not compile:\n{done.stderr}")
        return done

    def names(self, header):
        return self.run(header, "-ast-list").stdout.split()

    def dump(self, header, name):
        """The JSON objects of the declarations named so; Clang 13 writes
        `Dumping NAME:` before each."""
        text = re.sub(r"^Dumping .*:$", "", self.run(
            header, "-ast-dump=json", "-ast-dump-filter", name).stdout,
                      flags=re.MULTILINE)
        decoder, i, objects = json.JSONDecoder(), 0, []
        while text[i:].strip():
            start = len(text) - len(text[i:].lstrip())
            value, i = decoder.raw_decode(text, start)
            objects.append(value)
        return objects


def locate(node, file=None):
    """Puts its file in each location: Clang writes it where it changes."""
    if isinstance(node, dict):
        if "offset" in node:
            file = node.setdefault("file", file)
        for key, value in node.items():
            if key != "includedFrom":
                file = locate(value, file)
    elif isinstance(node, list):
        for value in node:
            file = locate(value, file)
    return file


def spelled(begin, end, past_end=False):
    """The source text from one location to another (or past its token)."""
    stop = end["offset"] + (end["tokLen"] if past_end else 0)
    return Path(begin["file"]).read_bytes()[begin["offset"]:stop].decode(
        "utf-8").strip()


def type_text(qual_type):
    """A C++ type as Mermaid writes it: no scopes or spaces, ~ for <>."""
    text = re.sub(r"\b\w+::", "", qual_type).replace(" *", "*")
    return text.replace(" &", "&").replace("<", "~").replace(">", "~")


class Class:
    """A class, class template or concept as drawn."""

    def __init__(self, node, scope, kind, nested=False):
        self.name, self.qualified = node["name"], scope + node["name"]
        self.kind, self.nested = kind, nested
        self.parameters = {}  # template parameter -> its concept, or None
        self.bases, self.fields, self.methods = [], [], []
        self.constraints, self.abstract = [], False


def function_text(node):
    name = node["name"]
    if node["kind"] != "CXXDestructorDecl":
        name = name.split("<")[0]
    parameters = [f"{type_text(p['type']['qualType'])} {p.get('name', '')}"
                  .strip() for p in node.get("inner", [])
                  if p["kind"] == "ParmVarDecl"]
    text = f"{name}({', '.join(parameters)})"
    text += "*" * bool(node.get("pure"))
    text += "$" * (node.get("storageClass") == "static")
    if node["kind"] == "CXXMethodDecl":
        returned = type_text(node["type"]["qualType"].split("(")[0].strip())
        text += "" if returned == "void" else " " + returned
    return text


def read_class(node, scope, classes, parameters=None, nested=False):
    drawn = Class(node, scope, node.get("tagUsed", "class"), nested)
    drawn.parameters = parameters or {}
    classes.append(drawn)
    access = "public" if drawn.kind == "struct" else "private"
    drawn.bases = [type_text(b["type"]["qualType"]).split("~")[0]
                   for b in node.get("bases", [])]
    for member in node.get("inner", []):
        if member.get("isImplicit"):
            continue
        if member["kind"] == "FunctionTemplateDecl":
            member = next(m for m in member["inner"] if m["kind"] in FUNCTIONS)
        kind = member["kind"]
        if kind == "AccessSpecDecl":
            access = member["access"]
        elif kind == "FieldDecl":
            drawn.fields.append((access, type_text(member["type"]["qualType"]),
                                 member["name"]))
        elif kind in FUNCTIONS and not member.get("explicitlyDeleted") and (
                not member.get("explicitlyDefaulted") or
                kind == "CXXDestructorDecl" and member.get("virtual")):
            drawn.methods.append(f"{ACCESS[access]}{function_text(member)}")
            drawn.abstract = drawn.abstract or bool(member.get("pure"))
        elif kind in ("CXXRecordDecl", "ClassTemplateDecl"):
            read_declaration(member, drawn.qualified + "::", classes, True)


def read_template(node, scope, classes, nested):
    """A class template, with the concept that constrains each parameter."""
    parameters = {}
    for parameter in node["inner"]:
        if parameter["kind"] == "TemplateTypeParmDecl":
            constrained = any(n["kind"] == "ConceptSpecializationExpr"
                              for n in parameter.get("inner", []))
            parameters[parameter["name"]] = type_text(spelled(
                parameter["range"]["begin"], parameter["loc"])) \
                if constrained else None
    pattern = next(n for n in node["inner"] if n["kind"] == "CXXRecordDecl")
    read_class(pattern, scope, classes, parameters, nested)


def conjuncts(node):
    if node["kind"] == "ParenExpr" or node.get("opcode") == "&&":
        return [c for n in node["inner"] for c in conjuncts(n)]
    return [node]


def read_concept(node, scope, classes):
    concept = Class(node, scope, "concept")
    for conjunct in conjuncts(node["inner"][-1]):
        if conjunct["kind"] != "RequiresExpr":
            concept.constraints.append(type_text(spelled(
                conjunct["range"]["begin"], conjunct["range"]["end"], True)))
            continue
        for requirement in conjunct["inner"]:
            if requirement["kind"] == "CompoundRequirement":
                call, constraint = requirement["inner"]
                returned = constraint["inner"][-1]["type"]["qualType"]
                concept.methods.append(
                    f"{call['inner'][0]['member']}() {type_text(returned)}")
    if concept.methods:
        classes.append(concept)


def read_declaration(node, scope, classes, nested=False):
    kind = node["kind"]
    if node.get("isImplicit"):
        return
    if kind == "NamespaceDecl":
        for inner in node.get("inner", []):
            read_declaration(inner, scope + node["name"] + "::", classes)
    elif kind == "CXXRecordDecl" and node.get("completeDefinition"):
        read_class(node, scope, classes, nested=nested)
    elif kind == "ClassTemplateDecl":
        read_template(node, scope, classes, nested)
    elif kind == "ConceptDecl":
        read_concept(node, scope, classes)


def read_design(clang, headers, folder, pool):
    """The design's classes and concepts, in the order the headers give them,
    and a header that includes the design's headers."""
    design = folder / "design.h"
    design.write_text("".join(f'#include "{h}"\n' for h in headers),
                      encoding="utf-8")
    standard = folder / "standard.h"
    standard.write_text("".join(
        f"{line}\n" for header in headers for line in re.findall(
            r"^\s*#\s*include\s*<[^>]+>", header.read_text(encoding="utf-8"),
            re.MULTILINE)), encoding="utf-8")
    known = set(clang.names(standard))
    names = list(dict.fromkeys(n.split("::")[0] for n in clang.names(design)
                               if "::" in n and n not in known))
    classes, seen, file = [], set(), None
    for name, dump in zip(names, pool.map(lambda n: clang.dump(design, n),
                                          names)):
        for node in dump:
            file = locate(node, file)
            if node.get("name") == name and node["id"] not in seen:
                seen.add(node["id"])
                read_declaration(node, "", classes)
    return classes, design


def realisations(clang, classes, design, folder, pool):
    """(class, concept) for each concept that a class satisfies."""
    concepts = [c for c in classes if c.kind == "concept"]
    top = [c for c in classes if c.kind != "concept" and not c.nested]

    def probe(pair):
        (drawn, arguments), concept = pair
        path = folder / f"{drawn.name}-{concept.name}.h"
        path.write_text(f'#include "{design}"\n'
                        f"static_assert({concept.qualified}"
                        f"<{drawn.qualified}{arguments}>);\n",
                        encoding="utf-8")
        return clang.run(path, check=False).returncode == 0

    def satisfied(candidates):
        pairs = [(c, k) for c in candidates for k in concepts]
        return [(c, k) for ((c, _), k), yes in
                zip(pairs, pool.map(probe, pairs)) if yes]

    found = satisfied([(c, "") for c in top if not c.parameters])
    accepted = {k.name: c.qualified for c, k in reversed(found)}
    found += satisfied([(c, "<" + ", ".join(accepted[k] for k in
                                            c.parameters.values()) + ">")
                        for c in top if c.parameters and
                        all(k in accepted for k in c.parameters.values())])
    pairs = {(c.name, k.name) for c, k in found}
    return [(c, k) for c, k in found
            if not any((base, k.name) in pairs for base in c.bases)]


def diagram(classes, realised):
    names = {c.name for c in classes}
    lines, arrows = ["classDiagram", "    direction BT"], []
    for c in classes:
        generic = f"~{','.join(c.parameters)}~" if c.parameters else ""
        members = ["<<concept>>"] if c.kind == "concept" else []
        if c.abstract:
            members = ["<<abstract>>" if c.fields else "<<interface>>"]
        members += c.constraints + [f"{ACCESS[a]}{t} {n}"
                                    for a, t, n in c.fields] + c.methods
        lines.append(f"    class {c.name}{generic}" + " {" * bool(members))
        lines += [f"        {m}" for m in members] + ["    }"] * bool(members)
        arrows += [f"    {c.name} --|> {base}" for base in c.bases]
        for _, target, _ in c.fields:
            arrow, label = "*-->", "owns"
            if target.endswith("*"):
                target, arrow, label = target[:-1], "o-->", "does not own"
            target = re.sub(r"^unique_ptr~(.*)~$", r"\1", target)
            if c.parameters.get(target):
                target, label = c.parameters[target], f"owns its {target}"
            if target in names:
                arrows.append(f"    {c.name} {arrow} {target} : {label}")
    arrows += [f"    {c.name} ..|> {k.name}" for c, k in realised]
    return "".join(f"{line}\n" for line in
                   ["```mermaid", *lines, *arrows, "```"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clang", required=True, help="the clang++ to use")
    parser.add_argument("--output", required=True, type=Path,
                        help="the fragment")
    parser.add_argument("headers", nargs="+", type=Path,
                        help="the design's headers")
    args = parser.parse_args()
    clang = Clang(args.clang)
    headers = [h.resolve() for h in args.headers]
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        folder = Path(scratch)
        classes, design = read_design(clang, headers, folder, pool)
        text = diagram(classes, realisations(clang, classes, design, folder,
                                             pool))
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
