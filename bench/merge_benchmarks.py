#!/usr/bin/env python3
"""Merges one design's benchmark run into the kept results.

    merge_benchmarks.py --design DESIGN KEPT RUN

KEPT is bench/results/benchmarks.json, RUN the JSON of a run of only
DESIGN's benchmarks (their names are QUESTION/DESIGN/DEPTH). KEPT is
rewritten with its entries of DESIGN replaced by RUN's, every other entry
and the context of its own run as they were, and under the context's key
"measured_alone" what bench/README.md says of the run that measured DESIGN:
its date, load, CPUs and arguments. A run made differently from KEPT's
(another compiler, build type, heap, machine or number of repetitions) is
refused: its times would not compare. The merge is made on Google
Benchmark's text, entry by entry, so that every line of KEPT that is not
DESIGN's stays as it was.
"""

import argparse
import json
import re
import sys
from pathlib import Path

# What a run's times depend on, which both runs must share.
SAME = ("compiler", "build_type", "heap", "library_build_type", "num_cpus",
        "host_name")
# What bench/README.md says of the run that measured a design alone.
ALONE = ("date", "load_avg", "cpus_allowed", "arguments")


# Google Benchmark's layout: the context, then one block per entry.
ENTRY = re.compile(r"^    \{\n.*?^    \}", re.DOTALL | re.MULTILINE)
HEAD = '\n  },\n  "benchmarks": [\n'


def parse(text):
    """(the text up to the entries, [(entry's text, entry)]), from a file
    as Google Benchmark writes it."""
    if HEAD not in text:
        sys.exit("merge_benchmarks.py: not Google Benchmark's JSON layout")
    head, _ = text.split(HEAD, 1)
    blocks = ENTRY.findall(text, len(head) + len(HEAD))
    return head, [(block, json.loads(block)) for block in blocks]


def design_of(entry):
    return entry["run_name"].split("/")[1]


def repetitions(entries):
    return {entry.get("repetitions") for _, entry in entries}


def merge(kept_text, run_text, design):
    """KEPT's text with DESIGN's entries those of RUN; exits where the two
    runs differ in what their times depend on."""
    kept, run = json.loads(kept_text), json.loads(run_text)
    head, kept_entries = parse(kept_text)
    _, run_entries = parse(run_text)
    problems = [f"{key}: kept {kept['context'].get(key)!r}, this run "
                f"{run['context'].get(key)!r}" for key in SAME
                if kept["context"].get(key) != run["context"].get(key)]
    if repetitions(kept_entries) != repetitions(run_entries):
        problems.append(f"repetitions: kept {sorted(repetitions(kept_entries))}"
                        f", this run {sorted(repetitions(run_entries))}")
    others = {design_of(entry) for _, entry in run_entries} - {design}
    if others:
        problems.append(f"this run holds other designs too: {sorted(others)}")
    if not run_entries:
        problems.append(f"this run holds no benchmark of {design}")
    if problems:
        sys.exit("merge_benchmarks.py: the run of " + design + " does not "
                 "compare with the kept results, so it is not merged:\n  " +
                 "\n  ".join(problems) + "\nmeasure every design instead: "
                 "bench/run_benchmarks.sh")
    alone = dict(kept["context"].get("measured_alone", {}))
    alone[design] = {key: run["context"][key] for key in ALONE}
    line = '    "measured_alone": ' + json.dumps(dict(sorted(alone.items())))
    head, found = re.subn(r'^    "measured_alone": .*$', lambda _: line, head,
                          flags=re.MULTILINE)
    if not found:
        head += ",\n" + line
    blocks = [block for block, entry in kept_entries
              if design_of(entry) != design]
    blocks += [block for block, _ in run_entries]
    return head + HEAD + ",\n".join(blocks) + "\n  ]\n}\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--design", required=True, help="the design measured")
    parser.add_argument("kept", type=Path, help="bench/results/benchmarks.json")
    parser.add_argument("run", type=Path, help="the run of DESIGN alone")
    args = parser.parse_args()
    merged = merge(args.kept.read_text(encoding="utf-8"),
                   args.run.read_text(encoding="utf-8"), args.design)
    json.loads(merged)
    args.kept.write_text(merged, encoding="utf-8")
    print(f"merge_benchmarks.py: {args.design}'s benchmarks merged into "
          f"{args.kept}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
