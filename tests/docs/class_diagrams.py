"""Writes the README's class diagrams from Clang's AST of each design's headers.

    class_diagrams.py CLANG ROOT README.md (--check | --write) \
        DESIGN=HEADER[,HEADER...] ...

For each design, Clang dumps its headers' declarations as JSON (`-ast-dump=
json`, `-ast-dump-filter` on each of the design's own top-level names, which
`-ast-list` gives: the names its headers add to those of the standard headers
they include). From the dump this script reads each class, class template
and concept, with its bases, its fields and its member functions and the
access of each (Clang 14 records no access on a member: it follows from the
access specifiers before it and from `class` or `struct`), and writes one
Mermaid class diagram per design, in the block marked
<!-- generated: classes DESIGN -->.

Drawn: a class with a pure virtual function is <<abstract>>, or <<interface>>
if it has no field; `*` marks a pure virtual function and `$` a static one; a
field whose type is a class drawn here is an arrow: `o-->` for a pointer (it
points to one it does not own), `*-->` for a value or a std::unique_ptr (it
owns it). A concept is drawn with the members its requires-expression asks
for.
"""

import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

import readme_blocks

# Left out of every diagram on purpose:
# - members the compiler declares itself (implicit);
# - deleted functions: the copy operations that brewstack's classes and
#   brewvalue's IRecipe delete (the table and the lessons say so);
# - defaulted functions, except a virtual destructor: brewvalue's Drink's
#   moves and destructor, IRecipe's constructor;
# - the specializations that the headers' own code instantiates: the
#   templates are drawn, not their uses;
# - free functions (each design's printOrder);
# - a concept's conjuncts other than requires-expressions, such as
#   std::copyable<T>: Clang 14's JSON does not name the concept they use;
# - these names, by design:
OMITTED = {
    # A detail of Drink's constructor's constraint: a Drink is copied, not
    # wrapped.
    "brewvalue": {"OtherThanDrink"},
}

# What the AST cannot give.
ANNOTATIONS = {
    "brewstack": {
        "labels": {("BeverageDecorator", "beverage"): "wraps, does not own"},
    },
    "brewvalue": {
        "labels": {
            ("Drink", "self"): "owns, copies by clone",
            ("FixedCondiment", "drink"): "owns",
            ("CinnamonDecorator", "drink"): "owns",
        },
        # A template parameter's concept (Model's R is checked by Drink's
        # constructor, which makes every Model).
        "parameters": {("Model", "R"): "Recipe"},
        # The classes that satisfy a concept (no declaration says so).
        "satisfies": {
            "Recipe": ["Espresso", "Decaf", "FixedCondiment",
                       "CinnamonDecorator"],
        },
    },
    "brewtype": {
        "parameters": {
            (condiment, "D"): "Drink" for condiment in (
                "MilkDecorator", "ChocolateSyrupDecorator",
                "WhippedCreamDecorator", "CinnamonDecorator")
        },
        "satisfies": {
            "Drink": ["Espresso", "Decaf", "MilkDecorator",
                      "ChocolateSyrupDecorator", "WhippedCreamDecorator",
                      "CinnamonDecorator"],
        },
    },
}

ACCESS = {"public": "+", "protected": "#", "private": "-"}


def run_clang(clang, root, header, *arguments):
    command = [clang, *arguments, "-fsyntax-only", "-x", "c++-header",
               "-std=c++20", f"-I{root}", header]
    return subprocess.run(command, check=True, capture_output=True,
                          text=True).stdout


def ast_list(clang, root, header):
    return set(run_clang(clang, root, header, "-Xclang",
                         "-ast-list").splitlines())


def json_objects(text):
    decoder, i, objects = json.JSONDecoder(), 0, []
    while True:
        while i < len(text) and text[i].isspace():
            i += 1
        if i == len(text):
            return objects
        value, i = decoder.raw_decode(text, i)
        objects.append(value)


def top_level_names(clang, root, headers, folder):
    """The top-level names that the design's headers declare."""
    design = os.path.join(folder, "design.h")
    with open(design, "w", encoding="utf-8") as file:
        file.writelines(f'#include "{h}"\n' for h in headers)
    # The standard headers that the design's headers include.
    standard = os.path.join(folder, "standard.h")
    included = []
    for header in headers:
        with open(os.path.join(root, header), encoding="utf-8") as file:
            included += re.findall(r"^\s*#\s*include\s*(<[^>]+>)", file.read(),
                                   re.MULTILINE)
    with open(standard, "w", encoding="utf-8") as file:
        file.writelines(f"#include {h}\n" for h in sorted(set(included)))
    listed = run_clang(clang, root, design, "-Xclang", "-ast-list").splitlines()
    names = set(listed) - ast_list(clang, root, standard)
    # A name with members (NAME::member): a class, a namespace or a concept;
    # in the order the headers declare them.
    scopes = []
    for name in listed:
        scope = name.split("::")[0]
        if name in names and "::" in name and scope not in scopes:
            scopes.append(scope)
    return scopes, design


def type_text(qual_type):
    """A C++ type as the diagram writes it: no qualifiers, ~ for <>."""
    text = re.sub(r"\b\w+::", "", qual_type)
    text = text.replace(" *", "*").replace(" &", "&")
    return text.replace("<", "~").replace(">", "~")


def split_function_type(qual_type):
    """The return type of a function type such as 'std::string () const'."""
    depth = 0
    for i, c in enumerate(qual_type):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0:
            return qual_type[:i].strip()
    raise SystemExit(f"not a function type: {qual_type}")


class Class:
    def __init__(self, name, parameters=(), kind="class"):
        self.name = name
        self.parameters = list(parameters)
        self.kind = kind  # class, struct or concept
        self.bases = []
        self.fields = []  # (access, type, name)
        self.methods = []  # (access, text, pure)
        self.abstract = False


def method_text(node, name):
    parameters = []
    for parameter in node.get("inner", []):
        if parameter["kind"] == "ParmVarDecl":
            text = type_text(parameter["type"]["qualType"])
            if parameter.get("name"):
                text += " " + parameter["name"]
            parameters.append(text)
    text = f"{name}({', '.join(parameters)})"
    if node.get("pure"):
        text += "*"
    if node.get("storageClass") == "static":
        text += "$"
    if node["kind"] in ("CXXMethodDecl",):
        returned = type_text(split_function_type(node["type"]["qualType"]))
        if returned != "void":
            text += " " + returned
    return text


def read_class(node, parameters, classes):
    drawn = Class(node["name"], parameters, node.get("tagUsed", "class"))
    classes.append(drawn)
    access = "public" if drawn.kind == "struct" else "private"
    for base in node.get("bases", []):
        drawn.bases.append(type_text(base["type"]["qualType"]))
    for member in node.get("inner", []):
        kind = member["kind"]
        if member.get("isImplicit"):
            continue
        if kind == "AccessSpecDecl":
            access = member["access"]
        elif kind == "FieldDecl":
            drawn.fields.append(
                (access, type_text(member["type"]["qualType"]), member["name"]))
        elif kind in ("CXXMethodDecl", "CXXConstructorDecl",
                      "CXXDestructorDecl", "FunctionTemplateDecl"):
            if kind == "FunctionTemplateDecl":
                member = next(m for m in member["inner"] if m["kind"] in (
                    "CXXMethodDecl", "CXXConstructorDecl"))
            if member.get("explicitlyDeleted"):
                continue
            if member.get("explicitlyDefaulted") and not (
                    member["kind"] == "CXXDestructorDecl"
                    and member.get("virtual")):
                continue
            name = member["name"].split("<")[0]
            if member["kind"] == "CXXDestructorDecl":
                name = member["name"]
            drawn.methods.append((access, method_text(member, name)))
            drawn.abstract = drawn.abstract or bool(member.get("pure"))
        elif kind == "CXXRecordDecl" and member.get("completeDefinition"):
            read_class(member, [], classes)
        elif kind == "ClassTemplateDecl":
            read_template(member, classes)


def read_template(node, classes):
    parameters = [p["name"] for p in node["inner"]
                  if p["kind"] == "TemplateTypeParmDecl"]
    pattern = next(n for n in node["inner"] if n["kind"] == "CXXRecordDecl")
    read_class(pattern, parameters, classes)


def requires_expressions(node):
    """The requires-expressions of a constraint, through its && and ||."""
    if node["kind"] == "RequiresExpr":
        return [node]
    if node["kind"] in ("BinaryOperator", "ParenExpr"):
        return [r for n in node.get("inner", []) for r in
                requires_expressions(n)]
    return []


def read_concept(node, classes):
    concept = Class(node["name"], kind="concept")
    requirements = [r for n in node["inner"] for e in requires_expressions(n)
                    for r in e.get("inner", [])]
    for requirement in requirements:
        if requirement["kind"] != "CompoundRequirement":
            continue
        call, constraint = requirement["inner"]
        member = call["inner"][0]
        if member["kind"] != "CXXDependentScopeMemberExpr":
            raise SystemExit(f"{concept.name}: a requirement not understood")
        returned = constraint["inner"][-1]["type"]["qualType"]
        concept.methods.append(("", f"{member['member']}() {type_text(returned)}"))
    classes.append(concept)


def read_declarations(nodes, classes, omitted):
    for node in nodes:
        kind = node["kind"]
        if node.get("name") in omitted or node.get("isImplicit"):
            continue
        if kind == "NamespaceDecl":
            read_declarations(node.get("inner", []), classes, omitted)
        elif kind == "CXXRecordDecl" and node.get("completeDefinition"):
            read_class(node, [], classes)
        elif kind == "ClassTemplateDecl":
            read_template(node, classes)
        elif kind == "ConceptDecl":
            read_concept(node, classes)


def read_design(clang, root, design, headers):
    with tempfile.TemporaryDirectory() as folder:
        names, header = top_level_names(clang, root, headers, folder)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            dumps = list(pool.map(lambda name: run_clang(
                clang, root, header, "-Xclang", "-ast-dump=json", "-Xclang",
                f"-ast-dump-filter={name}"), names))
        nodes, seen = [], set()
        for name, dump in zip(names, dumps):
            for node in json_objects(dump):
                if node.get("name") == name and node["id"] not in seen:
                    seen.add(node["id"])
                    nodes.append(node)
    classes = []
    read_declarations(nodes, classes, OMITTED.get(design, set()))
    return classes


def diagram(design, classes):
    annotations = ANNOTATIONS.get(design, {})
    labels = annotations.get("labels", {})
    parameters = annotations.get("parameters", {})
    names = {c.name for c in classes}
    lines = ["classDiagram", "    direction BT"]
    relations = []
    for c in classes:
        generic = "~" + ",".join(c.parameters) + "~" if c.parameters else ""
        members = []
        if c.kind == "concept":
            members.append("<<concept>>")
        elif c.abstract:
            members.append("<<abstract>>" if c.fields else "<<interface>>")
        members += [f"{ACCESS[a]}{t} {n}" for a, t, n in c.fields]
        members += [f"{ACCESS.get(a, '')}{text}" for a, text in c.methods]
        if members:
            lines.append(f"    class {c.name}{generic} {{")
            lines += [f"        {m}" for m in members]
            lines.append("    }")
        else:
            lines.append(f"    class {c.name}{generic}")
        for base in c.bases:
            relations.append(f"    {c.name} --|> {base.split('~')[0]}")
        for _, field_type, field in c.fields:
            target, arrow = field_type, "*-->"
            if target.endswith("*"):
                target, arrow = target[:-1], "o-->"
            elif target.startswith("unique_ptr~"):
                target = target[len("unique_ptr~"):-1]
            label = labels.get((c.name, field))
            if target in c.parameters:
                concept = parameters.get((c.name, target))
                if concept is None:
                    continue
                label = label or target
                target = concept
            if target not in names:
                continue
            relations.append(f"    {c.name} {arrow} {target}" +
                             (f" : {label}" if label else ""))
    for concept, satisfied in annotations.get("satisfies", {}).items():
        for name in satisfied:
            relations.append(f"    {name} ..|> {concept}")
    missing = [n for n in list(labels) + list(parameters) if n[0] not in names]
    missing += [(n,) for s in annotations.get("satisfies", {}).values()
                for n in s if n not in names]
    if missing:
        raise SystemExit(f"{design}: annotated, but not found: {missing}")
    return readme_blocks.mermaid(lines + relations)


def main():
    if len(sys.argv) < 6 or sys.argv[4] not in ("--check", "--write"):
        raise SystemExit(__doc__)
    clang, root, readme, mode = sys.argv[1:5]
    designs = [argument.split("=", 1) for argument in sys.argv[5:]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        read = pool.map(lambda d: read_design(clang, root, d[0],
                                              d[1].split(",")), designs)
        generated = {f"classes {design}": diagram(design, classes)
                     for (design, _), classes in zip(designs, read)}
    if mode == "--check":
        readme_blocks.check(readme, generated)
    else:
        readme_blocks.write(readme, generated)


if __name__ == "__main__":
    main()
