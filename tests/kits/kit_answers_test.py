"""Each design's kit, compiled natively, against its own program and rules.

    kit_answers_test.py --answers PROGRAM --transcript FILE [--expect TABLE]
    kit_answers_test.py --answers PROGRAM --only STEPS

PROGRAM is the design's kit answering drinks (kit_answers.cpp.in). Each
drink its program prints (TRANSCRIPT: a description line, then a line of
its cost) is one the kit makes of the menu's seven orders, alike and in
the same order.
Each row of TABLE (the design's tests/DESIGN/kit_answers.json) is a
drink's steps and what the kit answers: why it makes none (a pattern), or
its description, cost, note, and copy's cost and description, each where
the row gives it.
For every drink of the table, as the page's memory view needs: each heap
block the kit names is one its building allocated (count and bytes), at a
distinct offset from the lowest, 0; each object is named in printable
words; each pointer joins two of its objects.
Caramel, which the menu names and the designs' READMEs add ("Add a
condiment: caramel at 1 dollar"): the kit refuses a drink of it, saying it
has no caramel, or makes it as the drink without it, ", with caramel" and 1
dollar more.
With --only STEPS, the kit was built for that one drink: it makes it and
each of its beginnings, and refuses a drink off it.
"""

import argparse
import json
import re
import subprocess
import sys

SEVEN = ["decaf", "decaf,whip", "espresso", "espresso,milk",
         "espresso,milk,chocolate", "espresso,milk,chocolate,whip",
         "espresso,milk,chocolate,whip,cinnamon,off"]
MORE = ["espresso,cinnamon,copy,off", "decaf,cinnamon,milk,off",
        "espresso,milk,copy,whip", "espresso,chocolate,milk",
        "decaf" + ",milk,chocolate,whip,cinnamon" * 3, "espresso,bogus"]


# Drinks with caramel last, each beside the drink without it.
CARAMEL = [("espresso,caramel", "espresso"),
           ("espresso,milk,caramel", "espresso,milk")]


def caramel_faults(program):
    """What the kit answers of caramel that is neither its refusal nor the
    README's condiment."""
    faults = []
    drinks = [drink for pair in CARAMEL for drink in pair]
    answered = {a["steps"]: a["answer"] for a in answers(program, drinks)}
    for steps, without in CARAMEL:
        got, base = answered[steps], answered[without]
        if not got["made"]:
            if "no caramel" not in got["why"] and base["made"]:
                faults.append(f"{steps}: refused, not for want of caramel: "
                              f"{got['why']}")
        elif (got["description"], got["cost"]) != (
                base["description"] + ", with caramel", base["cost"] + 1):
            faults.append(f"{steps}: {got['description']!r} at "
                          f"{got['cost']}, where {without} is "
                          f"{base['description']!r} at {base['cost']}")
    return faults


def answers(program, drinks):
    run = subprocess.run([program, *drinks], capture_output=True, text=True,
                         check=True)
    return [json.loads(line) for line in run.stdout.splitlines()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answers", required=True)
    parser.add_argument("--transcript")
    parser.add_argument("--only")
    parser.add_argument("--expect")
    arguments = parser.parse_args()
    faults = []
    if arguments.only:
        only = arguments.only.split(",")
        beginnings = [",".join(only[:n]) for n in range(1, len(only) + 1)]
        other = only[:1] + ["whip" if only[1:2] != ["whip"] else "milk"]
        for made in answers(arguments.answers, beginnings):
            if not made["answer"]["made"]:
                faults.append(f"{made['steps']}: not made: {made['answer']['why']}")
        for refused in answers(arguments.answers, [",".join(other)]):
            why = refused["answer"].get("why", "")
            if refused["answer"]["made"] or ",".join(only[1:]) not in why:
                faults.append(f"{refused['steps']}: not refused for naming "
                              f"another drink than {arguments.only}: {why!r}")
    else:
        with open(arguments.transcript, encoding="utf-8") as file:
            lines = file.read().splitlines()
        printed = [(re.sub(r"^You ordered: ", "", line), int(cost.group(1)))
                   for line, below in zip(lines, lines[1:])
                   if (cost := re.search(r"cost.*?(\d+)$", below))]
        made = [(a["answer"]["description"], a["answer"]["cost"])
                for a in answers(arguments.answers, SEVEN) if a["answer"]["made"]]
        left = iter(made)
        for drink in printed:
            if not any(drink == answered for answered in left):
                faults.append(f"the program prints {drink}, which the kit's "
                              f"answers of the seven orders, {made}, lack "
                              "there")
                break
        if not printed:
            faults.append(f"{arguments.transcript}: no drink")
        faults += caramel_faults(arguments.answers)
        rows = []
        if arguments.expect:
            with open(arguments.expect, encoding="utf-8") as file:
                rows = json.load(file)
        for row, made in zip(rows, answers(arguments.answers,
                                           [row["steps"] for row in rows])):
            answer = made["answer"]
            if "why" in row:
                if answer["made"] or not re.search(row["why"], answer["why"]):
                    faults.append(f"{row['steps']}: {answer}, where the table "
                                  f"says it makes none: {row['why']}")
                continue
            if not answer["made"]:
                faults.append(f"{row['steps']}: not made: {answer['why']}")
                continue
            said = {"description": answer["description"], "cost": answer["cost"],
                    "note": answer["note"],
                    "copy": (answer["copy"] or {}).get("cost"),
                    "copyDescription": (answer["copy"] or {}).get("description")}
            for key in said:
                if key in row and row[key] != said[key]:
                    faults.append(f"{row['steps']}: {key} {said[key]!r}, where "
                                  f"the table says {row[key]!r}")
        for made in answers(arguments.answers, SEVEN + MORE +
                            [row["steps"] for row in rows]):
            answer, objects = made["answer"], made["objects"]
            if not answer["made"] or objects.get("objects") is None:
                continue
            heap = [o for o in objects["objects"] if o["where"] == "heap"]
            built = {"count": len(heap), "bytes": sum(o["size"] for o in heap)}
            if built != answer["build"]:
                faults.append(f"{made['steps']}: the heap's blocks {built}, "
                              f"building allocated {answer['build']}")
            offsets = sorted(o["offset"] for o in heap)
            if heap and (offsets[0] != 0 or len(set(offsets)) != len(heap)):
                faults.append(f"{made['steps']}: offsets {offsets}")
            for each in objects["objects"]:
                if not each["type"] or not each["type"].isprintable():
                    faults.append(f"{made['steps']}: an object named {each['type']!r}")
            for pointer in objects["pointers"]:
                if not (0 <= pointer["to"] < len(objects["objects"])):
                    faults.append(f"{made['steps']}: a pointer to no object")
    for fault in faults:
        print(fault)
    print(f"{arguments.answers}: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
