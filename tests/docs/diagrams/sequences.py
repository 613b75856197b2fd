"""Writes the designs' sequence diagrams from a recording of the real classes.

The trace program (trace/) reports the sixth order of brewstack,
brewvalue and brewtype through each design's own printOrder, with every
function of the designs' code instrumented, and prints one JSON line per
event: each call and return, each write to standard output and flush, each
block freed, and then what each layer of the same chain answers when asked
directly. From these this script writes one Mermaid sequence diagram per
design, to DESIGN.md in the output folder.

What is drawn:
- the calls and returns of the designs' own functions, one lifeline per
  object; the standard library's functions are left out (by their
  namespace, or because they have no name in the program's symbol table,
  as libc++'s inline functions have none), and what happens in them is
  drawn as happening in the design's function that called them; each
  answer the chain was asked for directly must be drawn, so a design's
  function left out would fail;
- each return carries the answer of the object that returns, as that object
  (or the one it was copied from) gave it when asked directly;
- a note where an object's answer is its callee's with text appended;
- a note for what printOrder does between its two requests: what it writes
  (the description shown as "…"), its flushes and the blocks it frees. The
  only block printOrder itself holds is the description's text.

Left out on purpose: blocks freed inside the chain (a text outgrowing its
block as it is appended to), and the costs' arithmetic, which the returned
values show.
"""

import argparse
import json
import os
import re
import subprocess

# The standard library's own functions: not drawn.
LIBRARY_SCOPES = ("std", "__gnu_cxx", "__cxxabiv1")

# What a trace cannot tell by itself, one entry per case:
# brewvalue's Drink::Model<R> holds one recipe of type R and asks it: the
# object it calls is that R, even where the function is R's base's
# (FixedCondiment::getDescription). And a Model is private to Drink, so it
# cannot be asked directly: it returns its recipe's answers unchanged.
HOLDS_ITS_ARGUMENT = {"Model"}
NOT_ASKED = {"Model"}

QUESTIONS = {"getDescription": "description", "getCost": "cost"}


def split_top(text, separator):
    """Splits at each separator outside <> and ()."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c in "<(":
            depth += 1
        elif c in ">)":
            depth -= 1
        elif depth == 0 and text.startswith(separator, i):
            parts.append(text[start:i])
            i += len(separator)
            start = i
            continue
        i += 1
    parts.append(text[start:])
    return parts


def clean(name):
    """A demangled type as the code writes it: no namespaces (lower case
    here), and no space between closing angle brackets."""
    return re.sub(r"(?<=>) (?=>)", "", re.sub(r"\b[a-z_]\w*::", "", name))


class Function:
    """A demangled function name, taken apart."""

    def __init__(self, demangled):
        self.demangled = demangled
        if demangled.startswith("?"):
            # Not in the dynamic symbol table: the designs' functions all
            # are, and libc++ leaves its inline ones out.
            self.library, self.method, self.owner = True, None, None
            return
        text = demangled.replace("[abi:cxx11]", "")
        # The parameter list is the last top-level (...) group.
        depth, open_at = 0, None
        for i in range(len(text) - 1, -1, -1):
            if text[i] == ")":
                depth += 1
            elif text[i] == "(":
                depth -= 1
                if depth == 0:
                    open_at = i
                    break
        if open_at is None:
            raise SystemExit(f"cannot read the function name {demangled!r}")
        # A template function's name comes after its return type.
        qualified = split_top(text[:open_at], " ")[-1]
        scopes = split_top(qualified, "::")
        self.library = scopes[0] in LIBRARY_SCOPES or qualified.startswith(
            "operator")
        self.method = scopes[-1].split("<")[0]
        # The class, if a member: the scope before the name, if it is a type.
        owner = scopes[-2] if len(scopes) > 1 else None
        self.owner = clean(owner) if owner and owner[0].isupper() else None


class Frame:
    def __init__(self, function):
        self.function = function
        self.items = []  # Frames and events, in order

    def calls(self):
        return [item for item in self.items if isinstance(item, Frame)]


def call_tree(events):
    """The recorded calls of the designs' functions, under one root."""
    root = Frame(None)
    stack = [(root, True)]  # (frame, drawn)

    def drawn():
        """The innermost frame being drawn."""
        return next(frame for frame, shown in reversed(stack) if shown)

    for event in events:
        kind = event["event"]
        if kind == "call":
            function = Function(event["function"])
            frame = Frame(function)
            if not function.library:
                drawn().items.append(frame)
            stack.append((frame, not function.library))
        elif kind == "return":
            frame, _ = stack.pop()
            if frame.function.demangled != event["function"]:
                raise SystemExit("calls and returns do not nest: "
                                 f"{event['function']}")
        elif kind in ("write", "flush", "free"):
            items = drawn().items
            if kind == "write" and items and isinstance(
                    items[-1], dict) and items[-1]["event"] == "write":
                items[-1] = dict(items[-1],
                                 text=items[-1]["text"] + event["text"])
            else:
                items.append(dict(event))
    if len(stack) != 1:
        raise SystemExit("the recording ended inside a call")
    tops = root.calls()
    if len(tops) != 1 or tops[0].function.method != "printOrder":
        raise SystemExit("the recording does not hold one call of printOrder")
    return tops[0]


ENTITIES = {"#": "#35;", ";": "#59;", "<": "#lt;", ">": "#gt;"}


def quote(text):
    """Text safe in a Mermaid message or note."""
    return re.sub("[#;<>]", lambda m: ENTITIES[m.group(0)], text)


def shown(value):
    """A returned value as drawn: numbers as they are, long texts cut."""
    if isinstance(value, int):
        return str(value)
    if len(value) > 30:
        value = "…, " + ", ".join(value.split(", ")[-2:])
    return f'"{value}"'


def label(name):
    """A participant's label: a type whose argument has arguments is cut."""
    if "<" in name and "<" in name[name.index("<") + 1:]:
        name = name[:name.index("<")] + "<…>"
    return quote(name)


class Diagram:
    def __init__(self, answers):
        self.answers = answers  # (type, description, cost), outermost first
        self.participants = {}  # key -> (id, type)
        self.values = {}  # participant key -> answers
        self.lines = []

    def participant(self, key, type_name):
        if key not in self.participants:
            self.participants[key] = (f"P{len(self.participants)}", type_name)
            if key != ("root",):
                taken = [i for i, a in enumerate(self.answers)
                         if a is not None and a[0] == type_name]
                if taken:
                    self.values[key] = self.answers[taken[0]]
                    self.answers[taken[0]] = None
                elif type_name.split("<")[0] not in NOT_ASKED:
                    raise SystemExit(f"no answer recorded for {type_name}")
        return self.participants[key][0]

    def draw(self, frame, key, type_name):
        """Draws the calls `frame` makes; returns what it answers."""
        me = self.participant(key, type_name)
        answered = None
        for item in frame.items:
            if isinstance(item, dict):
                continue
            callee_type = item.function.owner or item.function.method
            if frame.function.owner and frame.function.owner.split(
                    "<")[0] in HOLDS_ITS_ARGUMENT:
                callee_type = frame.function.owner[
                    frame.function.owner.index("<") + 1:-1]
            callee_key = key + (callee_type,)
            them = self.participant(callee_key, callee_type)
            message = item.function.method + "()"
            if item.function.owner and item.function.owner != callee_type:
                message = f"{item.function.owner.split('<')[0]}::{message}"
            self.lines.append(f"{me}->>{them}: {quote(message)}")
            inner = self.draw(item, callee_key, callee_type)
            value = self.value(callee_key, item.function.method, inner)
            if (isinstance(value, str) and isinstance(inner, str)
                    and value != inner and value.startswith(inner)):
                self.lines.append(
                    f'Note over {them}: appends "{quote(value[len(inner):])}"')
            self.lines.append(f"{them}-->>{me}: {quote(shown(value))}")
            answered = value
            self.root_events(frame, item, me, value)
        return answered

    def value(self, key, method, inner):
        if method not in QUESTIONS:
            raise SystemExit(f"no recorded answer for {method}")
        if key in self.values:
            answer = self.values[key]
            return answer[1] if QUESTIONS[method] == "description" else answer[2]
        return inner  # not asked: it returns what it was answered

    def root_events(self, frame, call, me, value):
        """A note on what printOrder does after a call, before the next."""
        if frame is not self.root:
            return
        items = frame.items
        following = []
        for item in items[items.index(call) + 1:]:
            if isinstance(item, Frame):
                break
            following.append(item)
        parts = []
        for event in following:
            if event["event"] == "write":
                text = event["text"]
                if isinstance(value, str) and value:
                    text = text.replace(value, "…")
                lines = text.split("\n")
                if lines and lines[-1] == "":
                    lines.pop()
                written = [f'"{line}"' for line in lines if line]
                empty = len(lines) - len(written)
                part = "writes " + ", ".join(written)
                if empty:
                    part += " and an empty line" if empty == 1 else \
                        f" and {empty} empty lines"
                parts.append(part)
            elif event["event"] == "flush":
                parts.append("flushes")
            elif event["event"] == "free":
                parts.append("frees the text")
        if parts:
            self.lines.append(f"Note over {me}: {quote(', '.join(parts))}")

    def mermaid(self, root):
        self.root = root
        self.draw(root, ("root",), root.function.method)
        left = [a for a in self.answers if a is not None]
        if left:
            raise SystemExit(f"asked, but not in the recording: {left[0][0]}")
        head = ["sequenceDiagram"]
        # Objects that give the same answers are one layer of the drink:
        # a layer of more than one object is drawn as a box.
        groups = []
        for key, (pid, type_name) in self.participants.items():
            answer = self.values.get(key)
            if groups and key != ("root",) and (
                    answer is None or groups[-1][0] == answer[1:]):
                groups[-1][1].append((pid, type_name))
                if answer is not None:
                    groups[-1][0] = answer[1:]
            else:
                groups.append([answer[1:] if answer else None,
                               [(pid, type_name)]])
        for _, members in groups:
            if len(members) > 1:
                head.append(f"    box {label(members[-1][1])}")
            for pid, type_name in members:
                indent = "        " if len(members) > 1 else "    "
                head.append(f"{indent}participant {pid} as {label(type_name)}")
            if len(members) > 1:
                head.append("    end")
        return head + ["    " + line for line in self.lines]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True, help="the folder to write")
    parser.add_argument("trace", help="the trace program")
    arguments = parser.parse_args()
    output = subprocess.run([arguments.trace], check=True, capture_output=True,
                            text=True).stdout
    by_design = {}
    for line in output.splitlines():
        event = json.loads(line)
        by_design.setdefault(event["design"], []).append(event)
    os.makedirs(arguments.output, exist_ok=True)
    for design, events in by_design.items():
        answers = [(clean(e["type"]), e["description"], e["cost"])
                   for e in events if e["event"] == "answer"]
        root = call_tree(e for e in events if e["event"] != "answer")
        lines = Diagram(answers).mermaid(root)
        with open(os.path.join(arguments.output, f"{design}.md"), "w",
                  encoding="utf-8") as file:
            file.write("```mermaid\n" + "".join(f"{line}\n" for line in lines)
                       + "```\n")


if __name__ == "__main__":
    main()
