#!/usr/bin/env python3
"""Measures the counts that bench/README.md shows, and checks or keeps them.

- Instructions (valgrind's callgrind) of each whole process: the four
  programs and their floors as the build links them, their fully static
  copies in bench/static/, and the one write(2) from C.
- The fifth order in each design: its instructions (fifth_order, the second
  time in a run, counted alone) and its allocations (fifth_order_allocations,
  the copy with the allocation hook, which prints them).

Every program runs under `env -i PATH=/usr/bin:/bin`, from its own folder as
./NAME: there the counts repeat exactly from run to run, while the
environment and the path a program is started by move them (the
environment's size alone moves a dynamic run's count by about 1%).

  bench/measure.py --check bench/results/figures.json build/docs
  bench/measure.py --write bench/results/figures.json build/docs
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

ENVIRONMENT = {"PATH": "/usr/bin:/bin"}

# How far a new count may lie from the kept one, as a fraction of the kept
# count, by section. A whole process's count moves with the folder it is
# started from: the same build in another folder moved the static programs'
# counts by up to 0.1% (the path lies on their stack) and the dynamic ones'
# by 0.02%, so 0.5%. The fifth order's count does not (it was the same in
# three folders), so 0.2%: below one more virtual call to the espresso in
# brewstack's milk (6 instructions, 0.44%). Allocations must match exactly.
TOLERANCE = {"process": 0.005, "fifth_order": 0.002, "allocations": 0.0}

DESIGNS = ["brewstack", "brewswitch", "brewvalue", "brewtype"]

# Each program's floor prints exactly what the program prints.
FLOORS = {"brewstack": "floor_brewstack", "brewswitch": "floor_brewswitch",
          "brewvalue": "floor_brewstack", "brewtype": "floor_brewstack"}


class MeasureError(Exception):
    pass


def started(path):
    """The folder to start path from, and the command to start it by."""
    if not os.access(path, os.X_OK):
        raise MeasureError(f"{path} is not built")
    folder, name = os.path.split(path)
    return folder, "./" + name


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


def measure(valgrind, build):
    bench = os.path.join(build, "bench")
    paths = {"dynamic": {}, "static": {}}
    for design in DESIGNS:
        paths["dynamic"][design] = os.path.join(build, "bin", design)
        paths["static"][design] = os.path.join(bench, "static", design)
    for floor in set(FLOORS.values()):
        paths["dynamic"][floor] = os.path.join(bench, floor)
        paths["static"][floor] = os.path.join(bench, "static", floor)
    paths["static"]["floor_write"] = os.path.join(bench, "floor_write")

    # A floor counts only if it prints exactly what its program prints.
    for linkage, path in paths.items():
        for design in DESIGNS:
            if output(path[design]) != output(path[FLOORS[design]]):
                raise MeasureError(f"{path[design]} and its floor print "
                                   "different bytes")
    if output(paths["static"]["floor_write"]) != output(
            paths["static"]["brewstack"]):
        raise MeasureError("floor_write prints other bytes than brewstack")

    fifth = {}
    for design in DESIGNS:
        line = output(os.path.join(bench, "fifth_order_allocations"), design)
        found = re.fullmatch(rb"%s: (\d+), (\d+) allocations\n" %
                             design.encode(), line)
        if not found:
            raise MeasureError(f"fifth_order_allocations printed {line!r}")
        fifth[design] = {"allocations": int(found.group(2))}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        process = {linkage: {name: pool.submit(instructions, valgrind, path)
                             for name, path in sorted(programs.items())}
                   for linkage, programs in paths.items()}
        counted = {design: pool.submit(
            instructions, valgrind, os.path.join(bench, "fifth_order"),
            design, toggle="*countedOrder*") for design in DESIGNS}
        for design, future in counted.items():
            fifth[design]["instructions"] = future.result()
        process = {linkage: {name: future.result()
                             for name, future in counts.items()}
                   for linkage, counts in process.items()}

    with open(os.path.join(bench, "build_info.json"), encoding="utf-8") as f:
        environment = json.load(f)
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the docs preset's build folder")
    parser.add_argument("--valgrind", default="valgrind")
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--check", metavar="FIGURES",
                      help="fail when a count lies outside its tolerance")
    mode.add_argument("--write", metavar="FIGURES",
                      help="keep there each count outside its tolerance")
    options = parser.parse_args()
    path = options.check or options.write
    kept_text = "{}"
    if os.path.exists(path):
        with open(path, encoding="utf-8") as file:
            kept_text = file.read()
    kept = json.loads(kept_text)
    try:
        measured = measure(options.valgrind, os.path.abspath(options.build))
    except MeasureError as error:
        sys.exit(f"measure.py: {error}")
    merged, lines, within = merge(kept, measured)
    print("\n".join(lines))
    if options.write:
        text = json.dumps(merged, indent=2, sort_keys=True) + "\n"
        if text != kept_text:
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)
            print(f"measure.py: {path} rewritten")
        return 0
    if not within:
        sys.exit(f"measure.py: a count lies outside its tolerance of the "
                 f"one kept in {path}; if that is meant, regenerate: "
                 "cmake --workflow --preset regenerate")
    print(f"every count within its tolerance of {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
