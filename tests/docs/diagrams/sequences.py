"""Writes the designs' sequence diagrams from a recording of the real classes.

The trace program (trace/) runs the sixth order of each design that makes it
(those designs.json marks sixth_order) through the design's printOrder, and
prints one JSON line per event: each call and return of the designs'
instrumented functions, each write to standard output, flush and freed block,
and then what each layer of the chain answers when asked directly, and which
class templates forward to the layer they hold (the design's adapter says). This script writes DESIGN.md, a Mermaid sequence
diagram, for each of those designs in the output folder, and no other there;
it fails unless the recording holds exactly those designs. Drawn:
- the designs' calls and returns, one lifeline per object; the standard
  library's functions (by their namespace, or unnamed in the program's symbol
  table as libc++'s inline ones are) are left out, and what happens in them
  is drawn in the design's function that called them;
- on each return, the answer that object (or its original) gave when asked
  directly: every answer must find its object, so a left-out design
  function fails; and a note where the answer is its callee's with text
  appended;
- a note on what printOrder does between its two requests: what it writes
  (the description shown as "…"), its flushes, and the blocks it frees (the
  only one it holds is the description's text).
Objects that give the same answers are one layer of the drink, drawn in a box.
"""

import argparse
import itertools
import json
import re
import subprocess
import sys
from pathlib import Path

# The standard library's own functions: not drawn.
LIBRARY = re.compile(r"(std|__gnu_cxx|__cxxabiv1)::|operator")


def masked(text):
    """The text with what lies inside its top-level <> and () blanked."""
    characters, depth = [], 0
    for c in re.sub(r"operator(<<|>>|<=|>=|->|<|>)",
                    lambda m: "operator" + "_" * len(m.group(1)), text):
        depth -= c in ">)"
        characters.append(c if depth == 0 else "_")
        depth += c in "<("
    return "".join(characters)


def clean(name):
    """A demangled type as the code writes it: no namespaces (lower case
    here), and no space between closing angle brackets."""
    return re.sub(r"(?<=>) (?=>)", "", re.sub(r"\b[a-z_]\w*::", "", name))


class Frame:
    """A call of a design's function, and what happens in it, in order."""

    def __init__(self, owner=None, method=None):
        self.owner, self.method, self.items = owner, method, []


def frame(demangled):
    """A call's frame, or None for a function of the standard library."""
    text = demangled.replace("[abi:cxx11]", "")
    if text.startswith("?"):
        return None
    # The name ends at the parameter list and follows a template function's
    # return type.
    end = masked(text).rindex("(")
    start = masked(text)[:end].rfind(" ") + 1
    qualified = text[start:end]
    if LIBRARY.match(qualified):
        return None
    cuts = [m.start() for m in re.finditer("::", masked(qualified))]
    scopes = [qualified[a:b].strip(":") for a, b in
              zip([0] + cuts, cuts + [len(qualified)])]
    owner = scopes[-2] if len(scopes) > 1 and scopes[-2][0].isupper() else None
    return Frame(owner and clean(owner), scopes[-1].split("<")[0])


def call_tree(events):
    """The call of printOrder, holding the calls and events under it."""
    stack = [Frame()]  # the frames entered; None for a library function
    for event in events:
        kind, drawn = event["event"], next(f for f in reversed(stack) if f)
        if kind == "call":
            stack.append(frame(event["function"]))
            if stack[-1]:
                drawn.items.append(stack[-1])
        elif kind == "return":
            stack.pop()
        elif kind == "write" and drawn.items and \
                not isinstance(drawn.items[-1], Frame) and \
                drawn.items[-1][0] == "write":
            drawn.items[-1] = ("write", drawn.items[-1][1] + event["text"])
        else:
            drawn.items.append((kind, event.get("text")))
    tops = stack[0].items
    if len(stack) != 1 or len(tops) != 1 or tops[0].method != "printOrder":
        raise SystemExit("the recording does not hold one call of printOrder")
    return tops[0]


def quote(text):
    """Text safe in a Mermaid message or note."""
    entities = {"#": "#35;", ";": "#59;", "<": "#lt;", ">": "#gt;"}
    return re.sub("[#;<>]", lambda m: entities[m.group(0)], text)


def shown(value):
    """A returned value as drawn: numbers as they are, long texts cut."""
    if isinstance(value, str) and len(value) > 30:
        value = "…, " + ", ".join(value.split(", ")[-2:])
    return f'"{value}"' if isinstance(value, str) else str(value)


def label(name):
    """A participant's label: a type whose argument has arguments is cut."""
    if name.count("<") > 1:
        name = name[:name.index("<")] + "<…>"
    return quote(name)


def written(text):
    lines = text.split("\n")
    lines = lines[:-1] if lines[-1] == "" else lines
    shown_lines = [f'"{line}"' for line in lines if line]
    empty = len(lines) - len(shown_lines)
    return "writes " + ", ".join(shown_lines) + (
        "" if not empty else " and an empty line" if empty == 1 else
        f" and {empty} empty lines")


class Diagram:
    """A sequence diagram drawn from a call tree and the answers asked."""

    def __init__(self, answers, forwarders):
        self.answers = answers  # (type, answers by method), outermost first
        # What a trace cannot tell by itself, as the design's adapter says
        # it: class templates that cannot be asked directly, each of which
        # asks the layer of its template argument that it holds, even where
        # the function is that layer's base's, and answers as it does.
        self.forwarders = forwarders
        self.ids, self.types, self.values = {(): "P0"}, {(): "printOrder"}, {}
        self.lines = []

    def participant(self, key, type_name):
        if key not in self.ids:
            self.ids[key], self.types[key] = f"P{len(self.ids)}", type_name
            answer = next((a for a in self.answers if a[0] == type_name), None)
            if answer:
                self.answers.remove(answer)
                self.values[key] = answer[1]
            elif type_name.split("<")[0] not in self.forwarders:
                raise SystemExit(f"no answer recorded for {type_name}")
        return self.ids[key]

    def draw(self, caller, key=()):
        """Draws the calls `caller` makes; returns what it answers."""
        me, answered = self.ids[key], None
        for i, call in enumerate(caller.items):
            if not isinstance(call, Frame):
                continue
            owner = caller.owner or ""
            callee = owner[owner.find("<") + 1:-1] if owner.split("<")[
                0] in self.forwarders else call.owner or call.method
            them = self.participant(key + (callee,), callee)
            message = call.method + "()"
            if call.owner and call.owner != callee:
                message = f"{call.owner.split('<')[0]}::{message}"
            self.lines.append(f"{me}->>{them}: {quote(message)}")
            inner = self.draw(call, key + (callee,))
            asked = self.values.get(key + (callee,))
            if asked and call.method not in asked:
                raise SystemExit(f"no answer recorded for {call.method}")
            answered = asked[call.method] if asked else inner
            if isinstance(inner, str) and answered != inner and \
                    answered.startswith(inner):
                self.lines.append(f'Note over {them}: appends '
                                  f'"{quote(answered[len(inner):])}"')
            self.lines.append(f"{them}-->>{me}: {quote(shown(answered))}")
            if not key:
                self.note(caller.items[i + 1:], me, answered)
        return answered

    def note(self, items, me, value):
        """A note on what printOrder does after a call, before the next."""
        parts = []
        for kind, text in itertools.takewhile(
                lambda item: not isinstance(item, Frame), items):
            if kind == "write":
                parts.append(written(text.replace(value, "…") if isinstance(
                    value, str) and value else text))
            else:
                parts.append({"flush": "flushes",
                              "free": "frees the text"}[kind])
        if parts:
            self.lines.append(f"Note over {me}: {quote(', '.join(parts))}")

    def mermaid(self, root):
        self.draw(root)
        if self.answers:
            raise SystemExit(f"asked, but not drawn: {self.answers[0][0]}")
        lines = ["sequenceDiagram", f"    participant P0 as {root.method}"]
        layers = []  # [answers, keys]
        for key in list(self.ids)[1:]:
            value = self.values.get(key)
            if layers and (value is None or layers[-1][0] == value):
                layers[-1] = [value or layers[-1][0], layers[-1][1] + [key]]
            else:
                layers.append([value, [key]])
        for _, keys in layers:
            boxed = len(keys) > 1
            lines += [f"    box {label(self.types[keys[-1]])}"] * boxed
            lines += [f"{'    ' * (1 + boxed)}participant {self.ids[k]} as "
                      f"{label(self.types[k])}" for k in keys]
            lines += ["    end"] * boxed
        return lines + ["    " + line for line in self.lines]


def diagrams(events):
    """Each recorded design's diagram, as Mermaid lines, by design."""
    drawn = {}
    for design in dict.fromkeys(e["design"] for e in events):
        mine = [e for e in events if e["design"] == design]
        answers = [(clean(e["type"]), {"getDescription": e["description"],
                                       "getCost": e["cost"]})
                   for e in mine if e["event"] == "answer"]
        forwarders = {e["name"] for e in mine if e["event"] == "forwarder"}
        drawn[design] = Diagram(answers, forwarders).mermaid(call_tree(
            e for e in mine if e["event"] not in ("answer", "forwarder")))
    return drawn


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--designs", type=Path, required=True,
                        help="the build's designs.json")
    parser.add_argument("--output", type=Path, required=True,
                        help="the folder to write")
    parser.add_argument("trace", help="the trace program")
    args = parser.parse_args()
    listed = json.loads(args.designs.read_text(encoding="utf-8"))["designs"]
    expected = [d["name"] for d in listed if d["sixth_order"]]
    output = subprocess.run([args.trace], check=True, capture_output=True,
                            text=True).stdout
    drawn = diagrams([json.loads(line) for line in output.splitlines()])
    if list(drawn) != expected:
        sys.exit(f"sequences.py: the trace recorded {list(drawn)}, and the "
                 f"designs that make the sixth order are {expected}")
    args.output.mkdir(parents=True, exist_ok=True)
    for stale in args.output.glob("*.md"):
        if stale.stem not in drawn:
            stale.unlink()
    for design, lines in drawn.items():
        (args.output / f"{design}.md").write_text(
            "```mermaid\n" + "".join(f"{line}\n" for line in lines) + "```\n",
            encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
