#!/usr/bin/env python3
"""Renders bench/README.md's fragments from the kept results of one run.

    fragments.py RESULTS OUT

RESULTS holds benchmarks.json (Google Benchmark's output, every repetition;
bench/run_benchmarks.sh) and figures.json (the counts; bench/measure.py).
Each template bench/templates/NAME.md.j2 becomes OUT/NAME.md, the text of
the region <!-- generated: bench NAME --> of the page. A template states a
fact of the run only where require() checks it, so that a run which
contradicts one fails here.
"""

import argparse
import json
import os
import statistics
import sys
import textwrap

import jinja2

import measure  # beside this file: the designs' floors

TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                         "templates")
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
    with open(path, encoding="utf-8") as file:
        data = json.load(file)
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


def processes(figures):
    """Each design's whole-process counts against its floor's."""
    rows = []
    for design in measure.DESIGNS:
        floor = measure.FLOORS[design]
        row = {"design": design, "floor": floor}
        for linkage, counts in figures["process"].items():
            row[linkage] = counts[design]
            row[linkage + "_floor"] = counts[floor]
            row[linkage + "_ratio"] = counts[design] / counts[floor]
            row[linkage + "_drink"] = counts[design] - counts[floor]
        rows.append(row)
    return rows


def require(condition, statement):
    if not condition:
        raise jinja2.TemplateRuntimeError(f"no longer holds: {statement}")
    return ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", help="bench/results")
    parser.add_argument("out", help="the folder of the bench fragments")
    options = parser.parse_args()
    context, times, repetitions = load_times(
        os.path.join(options.results, "benchmarks.json"))
    with open(os.path.join(options.results, "figures.json"),
              encoding="utf-8") as file:
        figures = json.load(file)
    if len(repetitions) != 1:
        sys.exit(f"fragments.py: benchmarks with different numbers of "
                 f"repetitions: {sorted(repetitions)}")
    environment = jinja2.Environment(
        loader=jinja2.FileSystemLoader(TEMPLATES), autoescape=False,
        undefined=jinja2.StrictUndefined, keep_trailing_newline=True,
        trim_blocks=True, lstrip_blocks=True)
    environment.filters.update(number=number, spread=spread,
                               paragraph=paragraph, count="{:,}".format)
    environment.globals.update(
        require=require, order=order, processes=processes(figures),
        tolerance=measure.TOLERANCE, times=times, context=context,
        repetitions=repetitions.pop(), figures=figures,
        designs=["brewswitch", "brewstack", "brewvalue", "brewtype"])
    os.makedirs(options.out, exist_ok=True)
    for name in sorted(environment.list_templates(extensions=["j2"])):
        try:
            text = environment.get_template(name).render()
        except (jinja2.TemplateError, KeyError) as error:
            sys.exit(f"fragments.py: {name}: {error}")
        path = os.path.join(options.out, name.removesuffix(".md.j2") + ".md")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
