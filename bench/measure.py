#!/usr/bin/env python3
"""Measures the counts that bench/README.md shows, in one fixed environment.

- Instructions (valgrind's callgrind) of each whole process: the four
  programs and their floors as the build links them, the fully static copies
  in bench/static/, and the one write(2) from C.
- Instructions and operator new calls of building and asking the fifth order
  in each design (fifth_order, that part of its run alone): the
  instructions of a run after one that bound the library functions it calls
  and warmed the allocator up, the calls of a run alone (callgrind
  lists calls made while it does not collect as well, so two runs in one
  process cannot be told apart).
- Allocations of each program's whole run (tests/NAME_failalloc, one line of
  BREWTEST_ALLOC_REPORT per allocation).

Every program runs under `env -i PATH=/usr/bin:/bin`, from its own folder as
./NAME: the counts are the same from run to run there, while the environment
and the path it is started by move them (the environment's size alone moves
a dynamic run's count by about 1%). The build is the docs preset's.

  bench/measure.py --write bench/results/figures.json build/docs
  bench/measure.py --check bench/results/figures.json build/docs
  bench/measure.py --print build/docs      # the JSON, to standard output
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
ENVIRONMENT_TEXT = "env -i PATH=/usr/bin:/bin"

# How far a kept instruction count may lie from a new measurement, as a
# fraction of the kept count. In one environment and folder the counts repeat
# exactly; the same build in another folder moved the static programs' counts
# by up to 0.1% (the path valgrind starts them by lies on their stack) and the
# dynamic ones by 0.001%. 0.5% is five times that, and below what one more
# virtual call in one of brewstack's wrappers adds to its fifth order (0.8%).
# Allocation and operator new counts must match exactly.
TOLERANCE = 0.005

DESIGNS = ["brewstack", "brewswitch", "brewvalue", "brewtype"]

# Each program's floor prints exactly what the program prints.
FLOORS = {
    "brewstack": "floor_brewstack",
    "brewswitch": "floor_brewswitch",
    "brewvalue": "floor_brewstack",
    "brewtype": "floor_brewstack",
}


class MeasureError(Exception):
    pass


def run_counted(valgrind, path, args=(), toggle=None):
    """Runs path under callgrind; returns (instructions, operator new calls
    while collecting, standard output)."""
    folder, name = os.path.split(path)
    if not os.access(path, os.X_OK):
        raise MeasureError(f"{path} is not built")
    with tempfile.TemporaryDirectory() as scratch:
        profile = os.path.join(scratch, "callgrind.out")
        output = os.path.join(scratch, "stdout")
        command = [valgrind, "--tool=callgrind",
                   f"--callgrind-out-file={profile}"]
        if toggle:
            command.append(f"--toggle-collect={toggle}")
        command += ["./" + name, *args]
        with open(output, "wb") as stdout:
            done = subprocess.run(command, cwd=folder, env=ENVIRONMENT,
                                  stdout=stdout, stderr=subprocess.PIPE,
                                  text=True, check=False)
        if done.returncode != 0:
            raise MeasureError(f"{path} {' '.join(args)} exited with "
                               f"{done.returncode} under callgrind:\n"
                               f"{done.stderr}")
        collected = re.search(r"^==\d+== Collected : (\d+)$", done.stderr,
                              re.MULTILINE)
        if not collected:
            raise MeasureError(f"no count from callgrind for {path}:\n"
                               f"{done.stderr}")
        with open(profile, encoding="utf-8", errors="replace") as file:
            news = operator_new_calls(file)
        with open(output, "rb") as file:
            return int(collected.group(1)), news, file.read()


def operator_new_calls(profile):
    """Sums the calls to any operator new that a callgrind profile records
    while it collected. Every call is listed, collected or not: a call is
    counted when its line "calls=N TARGET" is followed by a cost line with a
    nonzero inclusive cost. Names are compressed: "cfn=(id) name" the first
    time, "cfn=(id)" after, with the same ids for fn= and cfn=."""
    names = {}
    callee = None
    calls = None
    total = 0
    for line in profile:
        line = line.rstrip("\n")
        if calls is not None:
            if callee.startswith("operator new") and int(line.split()[-1]):
                total += calls
            callee = calls = None
            continue
        match = re.match(r"^(c?)fn=\((\d+)\)(?: (.*))?$", line)
        if match:
            if match.group(3) is not None:
                names[match.group(2)] = match.group(3)
            callee = names.get(match.group(2), "") if match.group(1) else None
        elif line.startswith("calls=") and callee is not None:
            calls = int(line.split("=", 1)[1].split()[0])
    return total


def plain_output(path, args=()):
    folder, name = os.path.split(path)
    done = subprocess.run(["./" + name, *args], cwd=folder, env=ENVIRONMENT,
                          capture_output=True, check=False)
    if done.returncode != 0:
        raise MeasureError(f"{path} exited with {done.returncode}")
    return done.stdout


def allocations(path):
    """The number of allocations of one whole run of a _failalloc copy."""
    if not os.access(path, os.X_OK):
        raise MeasureError(f"{path} is not built")
    with tempfile.TemporaryDirectory() as scratch:
        report = os.path.join(scratch, "allocations")
        environment = dict(ENVIRONMENT, BREWTEST_ALLOC_REPORT=report)
        with open(os.path.join(scratch, "stdout"), "wb") as stdout:
            done = subprocess.run([path], env=environment, stdout=stdout,
                                  stderr=subprocess.PIPE, check=False)
        if done.returncode != 0:
            raise MeasureError(f"{path} exited with {done.returncode}")
        with open(report, encoding="utf-8") as file:
            lines = file.read().splitlines()
    if lines == ["overflow"]:
        raise MeasureError(f"{path}: too many allocations for the report")
    return len(lines)


def tool_version(command):
    done = subprocess.run(command, capture_output=True, text=True,
                          env=ENVIRONMENT, check=False)
    return (done.stdout or done.stderr).strip().splitlines()[0]


def measure(valgrind, build):
    bench = os.path.join(build, "bench")
    dynamic = {name: os.path.join(build, "bin", name) for name in DESIGNS}
    static = {name: os.path.join(bench, "static", name) for name in DESIGNS}
    for floor in sorted(set(FLOORS.values())):
        dynamic[floor] = os.path.join(bench, floor)
        static[floor] = os.path.join(bench, "static", floor)
    floor_write = os.path.join(bench, "floor_write")
    fifth_order = os.path.join(bench, "fifth_order")

    # A floor counts only if it prints exactly what its program prints.
    for linkage in (dynamic, static):
        for design in DESIGNS:
            if plain_output(linkage[design]) != plain_output(
                    linkage[FLOORS[design]]):
                raise MeasureError(f"{linkage[design]} and its floor "
                                   f"{linkage[FLOORS[design]]} print "
                                   "different bytes")
    if plain_output(floor_write) != plain_output(static["brewstack"]):
        raise MeasureError(f"{floor_write} prints other bytes than brewstack")

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        counted = {
            (linkage, name): pool.submit(run_counted, valgrind, path)
            for linkage, paths in (("dynamic", dynamic), ("static", static))
            for name, path in paths.items()
        }
        counted[("static", "floor_write")] = pool.submit(
            run_counted, valgrind, floor_write)
        orders = {
            (design, mode): pool.submit(run_counted, valgrind, fifth_order,
                                        [design, *mode], "*countedOrder*")
            for design in DESIGNS for mode in ((), ("cold",))
        }
        whole = {
            design: pool.submit(
                allocations,
                os.path.join(build, "tests", design + "_failalloc"))
            for design in DESIGNS
        }
        process = {"dynamic": {}, "static": {}}
        for (linkage, name), future in counted.items():
            process[linkage][name] = future.result()[0]
        fifth = {}
        for design in DESIGNS:
            instructions, _, output = orders[(design, ())].result()
            _, news, cold_output = orders[(design, ("cold",))].result()
            if not output.startswith(f"{design}: ".encode()) or \
                    output != cold_output:
                raise MeasureError(f"fifth_order {design} printed {output!r}"
                                   f" warm and {cold_output!r} cold")
            fifth[design] = {"instructions": instructions,
                             "operator_new": news}
        runs = {design: future.result() for design, future in whole.items()}

    with open(os.path.join(bench, "build_info.json"), encoding="utf-8") as f:
        build_info = json.load(f)
    return {
        "environment": {
            "run_as": ENVIRONMENT_TEXT,
            "compiler": build_info["compiler"],
            "build_type": build_info["build_type"],
            "valgrind": tool_version([valgrind, "--version"]),
            "libc": tool_version(["ldd", "--version"]),
        },
        "process": {linkage: dict(sorted(counts.items()))
                    for linkage, counts in process.items()},
        "fifth_order": fifth,
        "allocations": runs,
    }


def compare(kept, measured):
    """Returns the lines that describe each count's difference, and whether
    all lie within what is allowed."""
    lines = []
    ok = True

    def one(label, old, new, exact):
        nonlocal ok
        if old is None or new is None:
            ok = False
            lines.append(f"{label}: kept {old}, measured {new}")
            return
        change = (new - old) / old if old else float(new != old)
        allowed = change == 0 if exact else abs(change) <= TOLERANCE
        ok = ok and allowed
        mark = "" if allowed else "   <-- " + (
            "differs" if exact else f"beyond {TOLERANCE:.1%}")
        lines.append(f"{label}: kept {old}, measured {new} ({change:+.3%})"
                     f"{mark}")

    for linkage in ("dynamic", "static"):
        names = sorted(set(kept["process"][linkage]) |
                       set(measured["process"][linkage]))
        for name in names:
            one(f"{linkage} {name} instructions",
                kept["process"][linkage].get(name),
                measured["process"][linkage].get(name), exact=False)
    for design in DESIGNS:
        old = kept["fifth_order"].get(design, {})
        new = measured["fifth_order"][design]
        one(f"fifth order {design} instructions", old.get("instructions"),
            new["instructions"], exact=False)
        one(f"fifth order {design} operator new calls",
            old.get("operator_new"), new["operator_new"], exact=True)
        one(f"whole run {design} allocations",
            kept["allocations"].get(design), measured["allocations"][design],
            exact=True)
    for key, value in measured["environment"].items():
        if kept["environment"].get(key) != value:
            lines.append(f"environment {key}: kept "
                         f"{kept['environment'].get(key)!r}, here {value!r}")
    return lines, ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the docs preset's build folder")
    parser.add_argument("--valgrind", default="valgrind")
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--write", metavar="FILE", help="keep the counts there")
    mode.add_argument("--check", metavar="FILE",
                      help="compare the counts with the ones kept there")
    mode.add_argument("--print", action="store_true",
                      help="print the counts as JSON")
    options = parser.parse_args()
    try:
        measured = measure(options.valgrind, os.path.abspath(options.build))
    except MeasureError as error:
        print(f"measure.py: {error}", file=sys.stderr)
        return 1
    text = json.dumps(measured, indent=2) + "\n"
    if options.print:
        sys.stdout.write(text)
        return 0
    if options.write:
        with open(options.write, "w", encoding="utf-8") as file:
            file.write(text)
        return 0
    with open(options.check, encoding="utf-8") as file:
        kept = json.load(file)
    lines, ok = compare(kept, measured)
    print("\n".join(lines))
    if not ok:
        print(f"measure.py: counts moved beyond {TOLERANCE:.1%} (or an exact "
              f"count changed) against {options.check}; if the change is "
              "meant, regenerate: "
              "cmake --build --preset docs --target docs_bench",
              file=sys.stderr)
        return 1
    print(f"every count within {TOLERANCE:.1%} of the kept one, allocations "
          "exact")
    return 0


if __name__ == "__main__":
    sys.exit(main())
