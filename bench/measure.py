#!/usr/bin/env python3
"""Measures the counts that bench/README.md shows, and checks or keeps them.

- Instructions (valgrind's callgrind) of each whole process: every design's
  program and its floor as the build links them, their fully static copies
  in bench/static/, and the one write(2) from C where a design has one.
- The fifth order in each design: its instructions (fifth_order, the second
  time in a run, counted alone) and its allocations (fifth_order_allocations,
  the copy with the allocation hook, which prints them).

The designs and their floors are the build's, from BUILD/designs.json.
Every program runs under `env -i PATH=/usr/bin:/bin`, from its own folder as
./NAME: there the counts repeat exactly from run to run, while the
environment and the path a program is started by move them (the
environment's size alone moves a dynamic run's count by about 1%).

With --design, only that design's programs are measured (and its floors,
where the kept figures have none); every other kept count stays as it is.

  bench/measure.py check bench/results/figures.json build/docs
  bench/measure.py write bench/results/figures.json build/docs
  bench/measure.py write --design DESIGN bench/results/figures.json build/docs
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ENVIRONMENT = {"PATH": "/usr/bin:/bin"}

# How far a new count may lie from the kept one, as a fraction of the kept
# count, by section. A whole process's count moves with the folder it is
# started from: the same build in another folder moved the static programs'
# counts by up to 0.1% (the path lies on their stack) and the dynamic ones'
# by 0.02%, so 0.5%. The fifth order's count does not (it was the same in
# three folders), so 0.2%: below one more virtual call to the espresso in
# brewstack's milk (6 instructions, 0.44%). Allocations must match exactly.
TOLERANCE = {"process": 0.005, "fifth_order": 0.002, "allocations": 0.0}


class MeasureError(Exception):
    pass


def designs(path):
    """Each design's facts, by name, in the build's order (designs.json)."""
    listed = json.loads(Path(path).read_text(encoding="utf-8"))["designs"]
    return {design["name"]: design for design in listed}


def started(path):
    """The folder to start path from, and the command to start it by."""
    if not path.is_file() or not os.access(path, os.X_OK):
        raise MeasureError(f"{path} is not built")
    return path.parent, "./" + path.name


def output(path, *args):
    """What one run of path prints."""
    folder, command = started(path)
    done = subprocess.run([command, *args], cwd=folder, env=ENVIRONMENT,
                          capture_output=True, check=False)
    if done.returncode != 0:
        raise MeasureError(f"{path} {' '.join(args)} exited with "
                           f"{done.returncode}")
    return done.stdout


def instructions(valgrind, path, *args, toggle=None):
    """Callgrind's count of instructions of one run of path."""
    folder, program = started(path)
    with tempfile.TemporaryDirectory() as scratch:
        command = [valgrind, "--tool=callgrind",
                   f"--callgrind-out-file={scratch}/callgrind.out"]
        if toggle:
            command.append(f"--toggle-collect={toggle}")
        done = subprocess.run([*command, program, *args], cwd=folder,
                              env=ENVIRONMENT, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, check=False)
    collected = re.search(r"^==\d+== Collected : (\d+)$", done.stderr,
                          re.MULTILINE)
    if done.returncode != 0 or not collected:
        raise MeasureError(f"{path} {' '.join(args)} under callgrind exited "
                           f"with {done.returncode}:\n{done.stderr}")
    return int(collected.group(1))


def first_line(command):
    done = subprocess.run(command, capture_output=True, text=True,
                          env=ENVIRONMENT, check=False)
    return (done.stdout or done.stderr).splitlines()[0].strip()


def process_paths(build, facts):
    """The whole processes to count, by linkage and name; each floor is
    checked to print exactly what its programs print."""
    bench = build / "bench"
    paths = {"dynamic": {}, "static": {}}
    for design, fact in facts.items():
        paths["dynamic"][design] = build / "bin" / design
        paths["static"][design] = bench / "static" / design
        paths["dynamic"][fact["floor"]] = bench / fact["floor"]
        paths["static"][fact["floor"]] = bench / "static" / fact["floor"]
        if fact["write_floor"]:
            paths["static"][fact["write_floor"]] = bench / fact["write_floor"]
    for design, fact in facts.items():
        for linkage, path in paths.items():
            floors = [fact["floor"]] + (
                [fact["write_floor"]] if fact["write_floor"] and
                linkage == "static" else [])
            for floor in floors:
                if output(path[design]) != output(path[floor]):
                    raise MeasureError(f"{path[design]} and its floor "
                                       f"{path[floor]} print different bytes")
    return paths


def fifth_order_allocations(bench, facts):
    """The allocations of the fifth order, by design."""
    fifth = {}
    for design in facts:
        line = output(bench / "fifth_order_allocations", design)
        found = re.fullmatch(rb"%s: (\d+), (\d+) allocations\n" %
                             re.escape(design.encode()), line)
        if not found:
            raise MeasureError(f"fifth_order_allocations printed {line!r}")
        fifth[design] = {"allocations": int(found.group(2))}
    return fifth


def measure(valgrind, build, only=None):
    """The counts of every design of the build, or of the design ONLY."""
    facts = designs(build / "designs.json")
    if only is not None:
        if only not in facts:
            raise MeasureError(f"the build has no design {only}: "
                               f"{', '.join(facts)}")
        facts = {only: facts[only]}
    bench = build / "bench"
    paths = process_paths(build, facts)
    fifth = fifth_order_allocations(bench, facts)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        process = {linkage: {name: pool.submit(instructions, valgrind, path)
                             for name, path in sorted(programs.items())}
                   for linkage, programs in paths.items()}
        counted = {design: pool.submit(
            instructions, valgrind, bench / "fifth_order", design,
            toggle="*countedOrder*") for design in facts}
        for design, future in counted.items():
            fifth[design]["instructions"] = future.result()
        process = {linkage: {name: future.result()
                             for name, future in counts.items()}
                   for linkage, counts in process.items()}
    environment = json.loads(
        (bench / "build_info.json").read_text(encoding="utf-8"))
    environment["valgrind"] = first_line([valgrind, "--version"])
    environment["libc"] = first_line(["ldd", "--version"])
    return {"environment": environment, "process": process,
            "fifth_order": fifth}


def counts(figures):
    """Each count by its label: (section, linkage or design, name)."""
    return {(section, group, name): value
            for section in ("process", "fifth_order")
            for group, values in figures.get(section, {}).items()
            for name, value in values.items()}


def merge(kept, measured):
    """The kept figures with each count that lies outside its tolerance
    replaced by the new one; a line on each count; whether all lay within."""
    old, new = counts(kept), counts(measured)
    merged = json.loads(json.dumps(measured))
    lines, within = [], True
    for label in sorted(set(old) | set(new)):
        before, after = old.get(label), new.get(label)
        allowed = TOLERANCE[
            "allocations" if label[-1] == "allocations" else label[0]]
        name = " ".join(label)
        if before is None or after is None:
            ok = False
            lines.append(f"{name}: kept {before}, measured {after}")
        else:
            change = (after - before) / before if before else after - before
            ok = abs(change) <= allowed
            mark = "" if ok else f"   <-- beyond {allowed:.1%}"
            lines.append(f"{name}: kept {before}, measured {after} "
                         f"({change:+.3%}){mark}")
        if ok:
            merged[label[0]][label[1]][label[2]] = before
        within = within and ok
    # The environment of the kept counts, unless one of them is replaced.
    before = kept.get("environment", {})
    for key, value in measured["environment"].items():
        if before.get(key) != value:
            lines.append(f"environment {key}: kept {before.get(key)!r}, "
                         f"here {value!r}")
    if within and before:
        merged["environment"] = before
    return merged, lines, within


def alone(kept, measured, design):
    """KEPT, with MEASURED's counts of DESIGN, and of its floors where none
    is kept: every other count stays as it is."""
    whole = json.loads(json.dumps(kept))
    whole["environment"] = measured["environment"]
    old = counts(kept)
    for (section, group, name), value in counts(measured).items():
        if design in (group, name) or (section, group, name) not in old:
            whole.setdefault(section, {}).setdefault(group, {})[name] = value
    return whole


def compared(args):
    """The kept figures' text, and the merge of them with a new measurement;
    exits if the measurement fails."""
    kept_text = "{}"
    if args.figures.exists():
        kept_text = args.figures.read_text(encoding="utf-8")
    kept = json.loads(kept_text)
    try:
        measured = measure(args.valgrind, args.build.resolve(), args.design)
    except MeasureError as error:
        sys.exit(f"measure.py: {error}")
    if args.design is not None:
        measured = alone(kept, measured, args.design)
    merged, lines, within = merge(kept, measured)
    print("\n".join(lines))
    return kept_text, merged, within


def check(args):
    _, _, within = compared(args)
    if not within:
        sys.exit(f"measure.py: a count lies outside its tolerance of the "
                 f"one kept in {args.figures}; if that is meant, regenerate: "
                 "cmake --workflow --preset regenerate")
    print(f"every count within its tolerance of {args.figures}")
    return 0


def write(args):
    kept_text, merged, _ = compared(args)
    text = json.dumps(merged, indent=2, sort_keys=True) + "\n"
    if text != kept_text:
        args.figures.write_text(text, encoding="utf-8")
        print(f"measure.py: {args.figures} rewritten")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    for name, run, text in (
            ("check", check, "fail when a count lies outside its tolerance"),
            ("write", write, "keep each count outside its tolerance")):
        command = sub.add_parser(name, help=text)
        command.add_argument("figures", type=Path,
                             help="the kept counts, bench/results/figures.json")
        command.add_argument("build", type=Path,
                             help="the docs preset's build folder")
        command.add_argument("--valgrind", default="valgrind")
        command.add_argument("--design",
                             help="measure this design alone (and its "
                                  "floors, where none is kept)")
        command.set_defaults(run=run)
    args = parser.parse_args()
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
