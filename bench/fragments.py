#!/usr/bin/env python3
"""Renders bench/README.md's fragments from the kept results of one run.

    fragments.py --designs BUILD/designs.json RESULTS OUT [--skip-unmeasured]

RESULTS holds benchmarks.json (Google Benchmark's output, every repetition;
bench/run_benchmarks.sh) and figures.json (the counts; bench/measure.py).
Where they lack a design of the build, or hold another, it fails naming the
command that measures it; with --skip-unmeasured, it removes OUT's fragments
instead and succeeds, so that the build goes on and the docs tests fail.
designs.json, which configure writes, lists the designs in their order, with
each one's facts: its floors, and the statements about it that the pages
check. Each template bench/templates/NAME.md.j2 becomes OUT/NAME.md, the
text of the region <!-- generated: bench NAME --> of the page. A template
states a fact of the run only where require() checks it, so that a run which
contradicts one fails here.
"""

import argparse
import json
import statistics
import sys
import textwrap
from pathlib import Path

import jinja2

import measure  # beside this file: the counts' tolerances

TEMPLATES = Path(__file__).resolve().parent / "templates"
NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class Times:
    """One benchmark's CPU time per iteration in each repetition, in ns."""

    def __init__(self, times):
        self.times = sorted(times)
        self.median = statistics.median(self.times)
        self.low, self.high = self.times[0], self.times[-1]

    def per(self, depth):
        return Times([time / depth for time in self.times])

    def below(self, other):
        """Every repetition took less time than every one of other."""
        return self.high < other.low


def load_times(path):
    """times[question][design][depth], from the QUESTION/DESIGN/DEPTH names."""
    data = json.loads(path.read_text(encoding="utf-8"))
    found = {}
    for entry in data["benchmarks"]:
        if entry["run_type"] == "iteration":
            time = entry["cpu_time"] * NANOSECONDS[entry["time_unit"]]
            found.setdefault(entry["run_name"], []).append(time)
    times = {}
    for name, values in found.items():
        question, design, depth = name.split("/")
        times.setdefault(question, {}).setdefault(design, {})[int(depth)] = \
            Times(values)
    repetitions = {len(values) for values in found.values()}
    return data["context"], times, repetitions


def number(value):
    """Three significant figures, or whole numbers from 100 on."""
    for limit, text in ((100, "{:,.0f}"), (10, "{:.1f}"), (1, "{:.2f}")):
        if value >= limit:
            return text.format(value)
    return f"{value:.3f}"


def paragraph(text):
    """A paragraph or list item, filled to 79 columns."""
    text = " ".join(text.split())
    indent = "  " if text.startswith("- ") else ""
    return textwrap.fill(text, 79, subsequent_indent=indent,
                         break_long_words=False, break_on_hyphens=False) + "\n"


def spread(times):
    return f"{number(times.median)} ({number(times.low)}–{number(times.high)})"


def words(items):
    """Items as a sentence lists them: "a", "a and b", "a, b and c"."""
    items = list(items)
    return ", ".join(items[:-1]) + " and " + items[-1] if len(items) > 1 \
        else "".join(items)


def order(by_design, depth):
    """The designs measured at depth, fastest first by median: `<` between
    two neighbours where every repetition of one was faster than every one
    of the next, `≈` where they overlap."""
    ranked = sorted((depths[depth].median, design, depths[depth])
                    for design, depths in by_design.items() if depth in depths)
    text = ranked[0][1]
    for (_, _, faster), (_, design, slower) in zip(ranked, ranked[1:]):
        text += (" < " if faster.below(slower) else " ≈ ") + design
    return text


def processes(figures, designs):
    """Each design's whole-process counts against its floors'."""
    rows = []
    for design in designs:
        name, floor = design["name"], design["floor"]
        row = {"design": name, "floor": floor,
               "write_floor": design["write_floor"]}
        for linkage, counts in figures["process"].items():
            row[linkage] = counts[name]
            row[linkage + "_floor"] = counts[floor]
            row[linkage + "_ratio"] = counts[name] / counts[floor]
            row[linkage + "_drink"] = counts[name] - counts[floor]
        if design["write_floor"]:
            row["static_write_floor"] = \
                figures["process"]["static"][design["write_floor"]]
        rows.append(row)
    return rows


def unmeasured(names, times, figures):
    """What the kept results lack of the designs built, or hold of others,
    each with the command that mends it."""
    lines = []
    for results, kept, every in (
            ("benchmarks.json", set(times.get("description", {})),
             "bench/run_benchmarks.sh"),
            ("figures.json", set(figures.get("fifth_order", {})),
             "cmake --workflow --preset regenerate")):
        for name in names:
            if name not in kept:
                lines.append(f"{results} lacks {name}: measure it with "
                             f"bench/run_benchmarks.sh --design {name}")
        others = sorted(kept - set(names))
        if others:
            lines.append(f"{results} holds {', '.join(others)}, which the "
                         f"build lacks: measure every design with {every}")
    return lines


def require(condition, statement):
    if not condition:
        raise jinja2.TemplateRuntimeError(f"no longer holds: {statement}")
    return ""


def environment(times, figures, designs):
    """The templates, with what they are given to render."""
    env = jinja2.Environment(
        loader=jinja2.FileSystemLoader(TEMPLATES), autoescape=False,
        undefined=jinja2.StrictUndefined, keep_trailing_newline=True,
        trim_blocks=True, lstrip_blocks=True)
    env.filters.update(number=number, spread=spread, paragraph=paragraph,
                       words=words, count="{:,}".format)
    env.globals.update(
        require=require, order=order, processes=processes(figures, designs),
        tolerance=measure.TOLERANCE, times=times, figures=figures,
        facts=designs, designs=[design["name"] for design in designs])
    return env


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--designs", type=Path, required=True,
                        help="the build's designs.json")
    parser.add_argument("results", type=Path, help="bench/results")
    parser.add_argument("out", type=Path,
                        help="the folder of the bench fragments")
    parser.add_argument("--skip-unmeasured", action="store_true",
                        help="where the results lack a design built or hold "
                             "another, remove the fragments and succeed")
    args = parser.parse_args()
    designs = json.loads(args.designs.read_text(encoding="utf-8"))["designs"]
    context, times, repetitions = load_times(args.results / "benchmarks.json")
    figures = json.loads(
        (args.results / "figures.json").read_text(encoding="utf-8"))
    if len(repetitions) != 1:
        sys.exit(f"fragments.py: benchmarks with different numbers of "
                 f"repetitions: {sorted(repetitions)}")
    lacking = unmeasured([design["name"] for design in designs], times,
                         figures)
    if lacking and args.skip_unmeasured:
        for name in TEMPLATES.glob("*.md.j2"):
            (args.out / (name.name.removesuffix(".md.j2") + ".md")).unlink(
                missing_ok=True)
        print("fragments.py: bench/README.md's fragments not rendered; the "
              "docs tests fail until the kept results hold every design:\n"
              "fragments.py: " + "\nfragments.py: ".join(lacking))
        return 0
    if lacking:
        sys.exit("fragments.py: " + "\nfragments.py: ".join(lacking))
    env = environment(times, figures, designs)
    env.globals.update(context=context, repetitions=repetitions.pop())
    args.out.mkdir(parents=True, exist_ok=True)
    for name in sorted(env.list_templates(extensions=["j2"])):
        try:
            text = env.get_template(name).render()
        except (jinja2.TemplateError, KeyError) as error:
            sys.exit(f"fragments.py: {name}: {error}")
        (args.out / (name.removesuffix(".md.j2") + ".md")).write_text(
            text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
