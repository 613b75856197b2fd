#!/usr/bin/env python3
"""Renders bench/README.md from the kept results of one run, and checks it.

- bench/results/benchmarks.json: Google Benchmark's JSON output of the run
  shown (bench/run_benchmarks.sh), every repetition in it;
- bench/results/figures.json: the instruction and allocation counts
  (bench/measure.py).

Every fact the prose states about the timings is checked here against the
repetitions; rendering fails when one no longer holds, so that a new run
cannot keep a sentence it contradicts.

  bench/render.py --write     # bench/README.md
  bench/render.py --check     # fails when bench/README.md is not the render
  bench/render.py --process-table FIGURES   # the whole-process table alone
"""

import argparse
import difflib
import json
import os
import re
import statistics
import sys
import textwrap

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import measure  # noqa: E402  (beside this file)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
README = os.path.join(HERE, "README.md")
BENCHMARKS = os.path.join(HERE, "results", "benchmarks.json")
FIGURES = os.path.join(HERE, "results", "figures.json")

DESIGNS = measure.DESIGNS
# The same drink's benchmarks, by design, in the table's order of columns.
COLUMNS = ["brewswitch", "brewstack", "brewvalue", "brewtype"]
SAME_DRINK = {
    "build": {"brewswitch": "flaggedBuild", "brewstack": "wrappedBuild",
              "brewvalue": "valueBuild", "brewtype": "typeBuild"},
    "description": {"brewswitch": "flaggedDescription",
                    "brewstack": "wrappedDescription",
                    "brewvalue": "valueDescription",
                    "brewtype": "typeDescription"},
    "cost": {"brewswitch": "flaggedCost", "brewstack": "wrappedCost",
             "brewvalue": "valueCost", "brewtype": "typeCost"},
    "copy": {"brewvalue": "valueCopy", "brewtype": "typeCopy"},
}
# The chains, by design: the benchmark's name before "/DEPTH".
CHAINS = {
    "description": {"brewstack": "chainDescription",
                    "brewvalue": "valueChainDescription",
                    "brewtype": "typeChainDescription"},
    "cost": {"brewstack": "chainCost", "brewvalue": "valueChainCost",
             "brewtype": "typeChainCost"},
}
CHAIN_DESIGNS = ["brewstack", "brewvalue", "brewtype"]

NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class FactError(Exception):
    pass


class Run:
    """The repetitions of each benchmark of one run: CPU time per
    iteration, in nanoseconds."""

    def __init__(self, data):
        self.context = data["context"]
        self.times = {}
        for entry in data["benchmarks"]:
            if entry.get("run_type") != "iteration":
                continue
            time = entry["cpu_time"] * NANOSECONDS[entry["time_unit"]]
            self.times.setdefault(entry["run_name"], []).append(time)
        counts = {len(times) for times in self.times.values()}
        if len(counts) != 1:
            raise FactError(f"benchmarks with different numbers of "
                            f"repetitions: {sorted(counts)}")
        self.repetitions = counts.pop()

    def of(self, name, depth=None):
        key = name if depth is None else f"{name}/{depth}"
        if key not in self.times:
            raise FactError(f"{key} is not in the run")
        scale = 1 if depth is None else depth
        return [time / scale for time in self.times[key]]

    def median(self, name, depth=None):
        return statistics.median(self.of(name, depth))

    def depths(self, name):
        found = [int(key.split("/", 1)[1]) for key in self.times
                 if key.startswith(name + "/")]
        return sorted(found)


def number(value):
    """Three significant figures, or whole numbers from 100 on."""
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 10:
        return f"{value:.1f}"
    if value >= 1:
        return f"{value:.2f}"
    return f"{value:.3f}"


def spread(times):
    return (f"{number(statistics.median(times))} "
            f"({number(min(times))}–{number(max(times))})")


def count(value):
    return f"{value:,}"


# Facts about the timings, each checked against every repetition.
def faster(run, first, second, depth=None):
    """Every repetition of `first` took less time than every one of
    `second`."""
    slow = max(run.of(first, depth))
    fast = min(run.of(second, depth))
    if slow >= fast:
        where = "" if depth is None else f" at depth {depth}"
        raise FactError(f"{first} is not faster than {second}{where} in "
                        f"every repetition ({number(slow)} ns against "
                        f"{number(fast)} ns)")


def flat(run, name, start, factor):
    """From depth `start` on, the median time per wrapper stays within
    `factor` of its smallest value: the time is linear in depth."""
    medians = {depth: run.median(name, depth) for depth in run.depths(name)
               if depth >= start}
    low, high = min(medians.values()), max(medians.values())
    if high > factor * low:
        raise FactError(f"{name}: from depth {start} on, the time per "
                        f"wrapper ranges from {number(low)} to "
                        f"{number(high)} ns, more than {factor} times")


def per_wrapper_rises(run, name, shallow, deep):
    """Every repetition at depth `shallow` took less time per wrapper than
    every one at depth `deep`."""
    slow = max(run.of(name, shallow))
    fast = min(run.of(name, deep))
    if slow >= fast:
        raise FactError(f"{name}: the time per wrapper at depth {shallow} "
                        f"({number(slow)} ns at most) is not below the one "
                        f"at {deep} ({number(fast)} ns at least)")


def equal(label, value, expected):
    if value != expected:
        raise FactError(f"{label}: {value}, not {expected}")


def context_lines(run, figures):
    context = run.context
    allowed = context.get("cpus_allowed", "unknown")
    arguments = context.get("arguments", "")
    command = "build/docs/bench/brew_bench " + arguments
    if allowed.isdigit():
        command = f"taskset -c {allowed} {command}"
        pinning = f"pinned to CPU {allowed}"
    else:
        pinning = f"not pinned (CPUs {allowed} allowed)"
    interleaved = "--benchmark_enable_random_interleaving=true" in \
        arguments.split()
    order = "in random order" if interleaved else "one after another"
    heap = ("the heap's top padded (below)" if context["heap"] == "top padded"
            else "glibc's default heap")
    load = ", ".join(f"{value:.2f}" for value in context["load_avg"])
    environment = figures["environment"]
    return [
        f"- Benchmarks: `{command}`, on {context['date'][:10]}: "
        f"{context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, load "
        f"average {load} at the start (the machine is shared), {pinning}; "
        f"{context['compiler']}, {context['build_type']} (the docs preset); "
        f"{heap}; Google Benchmark's own library built as "
        f"{context['library_build_type']}. {run.repetitions} repetitions of "
        f"each benchmark, {order}.",
        f"- Counts: {environment['compiler']}, {environment['build_type']} "
        f"(the docs preset), {environment['valgrind']}, "
        f"{environment['libc']}, every program run under valgrind as "
        f"`{environment['run_as']} ./NAME` from its folder.",
    ]


def same_drink_table(run):
    header = "| | " + " | ".join(COLUMNS) + " |"
    lines = [header, "|---|" + "---:|" * len(COLUMNS)]
    labels = {
        "build": "build it",
        "description": "`getDescription`",
        "cost": "`getCost`",
        "copy": "copy it",
    }
    for row, names in SAME_DRINK.items():
        cells = []
        for design in COLUMNS:
            if design in names:
                cells.append(f"{spread(run.of(names[design]))} "
                             f"`{names[design]}`")
            elif design == "brewstack":
                cells.append("cannot be copied")
            else:
                cells.append("not measured")
        lines.append(f"| {labels[row]} | " + " | ".join(cells) + " |")
    return lines


def fifth_order_table(figures):
    fifth = figures["fifth_order"]
    lines = ["| | " + " | ".join(COLUMNS) + " |",
             "|---|" + "---:|" * len(COLUMNS)]
    lines.append("| instructions | " + " | ".join(
        count(fifth[design]["instructions"]) for design in COLUMNS) + " |")
    lines.append("| allocations (`operator new`) | " + " | ".join(
        str(fifth[design]["operator_new"]) for design in COLUMNS) + " |")
    return lines


def chain_table(run, request):
    names = CHAINS[request]
    depths = sorted(set().union(*(run.depths(name)
                                  for name in names.values())))
    lines = ["| N | " + " | ".join(CHAIN_DESIGNS) + " |",
             "|---:|" + "---:|" * len(CHAIN_DESIGNS)]
    for depth in depths:
        cells = []
        for design in CHAIN_DESIGNS:
            name = names[design]
            cells.append(spread(run.of(name, depth))
                         if depth in run.depths(name) else "")
        lines.append(f"| {depth} | " + " | ".join(cells) + " |")
    return lines


def process_rows(figures):
    """(label, program's count, floor's count) of each whole-process row."""
    dynamic = figures["process"]["dynamic"]
    static = figures["process"]["static"]
    rows = []
    for linkage, counts in (("dynamic", dynamic), ("static", static)):
        for design in DESIGNS:
            floor = measure.FLOORS[design]
            rows.append((f"{design} against `{floor}` ({linkage})",
                         counts[design], counts[floor]))
    rows.append(("brewstack static against one `write(2)` from C "
                 "(`floor_write`)", static["brewstack"],
                 static["floor_write"]))
    rows.append(("brewstack static against brewstack dynamic",
                 static["brewstack"], dynamic["brewstack"]))
    return rows


def process_table(figures):
    lines = ["| Program against its floor | instructions | floor | ratio |",
             "|---|---:|---:|---:|"]
    for label, program, floor in process_rows(figures):
        lines.append(f"| {label} | {count(program)} | {count(floor)} | "
                     f"{program / floor:.3f} |")
    return lines


def render(run, figures):
    fifth = figures["fifth_order"]
    alloc = figures["allocations"]
    dynamic = figures["process"]["dynamic"]
    static = figures["process"]["static"]
    same = SAME_DRINK

    # The counts' facts: where the allocations go.
    texts = fifth["brewtype"]["operator_new"]
    equal("brewswitch's fifth order allocations",
          fifth["brewswitch"]["operator_new"], texts + 1)
    equal("brewvalue's fifth order allocations",
          fifth["brewvalue"]["operator_new"], texts + 3)
    equal("brewstack's fifth order allocations",
          fifth["brewstack"]["operator_new"], texts + 4)
    equal("brewvalue's allocations beyond brewtype's",
          alloc["brewvalue"] - alloc["brewtype"], 7)
    equal("brewstack's allocations beyond brewtype's",
          alloc["brewstack"] - alloc["brewtype"], 9)
    equal("brewswitch's allocations", alloc["brewswitch"],
          fifth["brewswitch"]["operator_new"])
    fewest = sorted(COLUMNS, key=lambda design: fifth[design]["instructions"])
    equal("the designs by the fifth order's instructions", fewest,
          ["brewtype", "brewswitch", "brewvalue", "brewstack"])

    # The timings' facts.
    faster(run, same["build"]["brewtype"], same["build"]["brewswitch"])
    faster(run, same["build"]["brewswitch"], same["build"]["brewvalue"])
    faster(run, same["build"]["brewswitch"], same["build"]["brewstack"])
    faster(run, same["cost"]["brewtype"], same["cost"]["brewstack"])
    faster(run, same["cost"]["brewtype"], same["cost"]["brewvalue"])
    faster(run, same["cost"]["brewswitch"], same["cost"]["brewstack"])
    faster(run, same["cost"]["brewswitch"], same["cost"]["brewvalue"])
    faster(run, same["copy"]["brewtype"], same["copy"]["brewvalue"])
    for design in CHAIN_DESIGNS:
        flat(run, CHAINS["description"][design], 16, 3)
    deepest = max(run.depths(CHAINS["cost"]["brewtype"]))
    for depth in run.depths(CHAINS["cost"]["brewtype"]):
        for design in ("brewstack", "brewvalue"):
            faster(run, CHAINS["cost"]["brewtype"], CHAINS["cost"][design],
                   depth)
    for design in ("brewstack", "brewvalue"):
        per_wrapper_rises(run, CHAINS["cost"][design], 8, 16)

    ratio_build = (run.median(same["build"]["brewstack"]) /
                   run.median(same["build"]["brewswitch"]))
    ratio_value = (run.median(same["build"]["brewvalue"]) /
                   run.median(same["build"]["brewswitch"]))
    drinks = {design: dynamic[design] - dynamic[measure.FLOORS[design]]
              for design in DESIGNS}
    static_drinks = {design: static[design] - static[measure.FLOORS[design]]
                     for design in DESIGNS}
    dynamic_ratios = [dynamic[design] / dynamic[measure.FLOORS[design]]
                      for design in DESIGNS]
    static_ratios = [static[design] / static[measure.FLOORS[design]]
                     for design in DESIGNS]

    out = []
    add = out.extend
    add([
        "# Performance of the four designs",
        "",
        "<!-- Rendered by bench/render.py from bench/results/: do not edit."
        " -->",
        "",
        "Every table below is rendered by `bench/render.py` from the results "
        "of one run kept in `bench/results/`, and the `docs` test "
        "`bench.readme` fails when this file is not that rendering. The "
        "prose says only what the script checks against every repetition of "
        "the run; absolute times are what this one run measured, not a "
        "property of the designs.",
        "",
        "```sh",
        "bench/run_benchmarks.sh [CPU]   # the benchmarks again (minutes), "
        "pinned to one CPU; keeps results/benchmarks.json and renders",
        "cmake --build --preset docs --target docs_bench   # measures the "
        "counts again, keeps results/figures.json, renders this file (part "
        "of the docs target)",
        "bench/process.sh                # prints the whole-process table "
        "from a new measurement",
        "cmake --workflow --preset docs  # checks this file, and the kept "
        "counts against new ones",
        "```",
        "",
        "## The run shown",
        "",
    ])
    add(context_lines(run, figures))
    add([
        "",
        "A time is the CPU time of one iteration: the median of the "
        f"{run.repetitions} repetitions, with the fastest and the slowest in "
        "brackets. The instruction and allocation counts are valgrind's "
        "(callgrind) and the allocation hook's. They repeat exactly from "
        "run to run in one environment, and the environment moves them "
        "(its variables, and the path a program is started by), so they "
        "are measured in the one above, by `bench/measure.py`. The `docs` "
        "test `bench.figures` (docs preset, with valgrind) measures them "
        "again and fails when an instruction count lies more than "
        f"{measure.TOLERANCE:.1%} from the kept one, which leaves room for "
        "the folder the build is in, or when an allocation count differs.",
        "",
        "## The same drink, four ways",
        "",
        "Espresso with milk and chocolate syrup, the one drink all four "
        "designs can make (the fifth order), in nanoseconds:",
        "",
    ])
    add(same_drink_table(run))
    add([
        "",
        "Built and asked as each program builds and asks its drinks "
        "(`bench/fifth_order.cpp`), counted alone with callgrind's "
        "`--toggle-collect`: the instructions of the second time in a run, "
        "after the first has bound the library functions it calls; the "
        "allocations of a run that does it once:",
        "",
    ])
    add(fifth_order_table(figures))
    add([
        "",
        f"- **Allocations.** The description's text is allocated {texts} "
        "times as it grows, in every design. That is all brewtype "
        "allocates: its drink is a value of empty classes on the stack. "
        "brewswitch adds 1 (its one object), brewvalue 3 (one recipe per "
        "layer) and brewstack 4 (three objects, and the espresso's stored "
        "text, longer than the string's inline buffer).",
        "- **Building.** In every repetition brewtype built fastest, then "
        "brewswitch, ahead of both brewvalue and brewstack, as their "
        "allocations go; no order of those two is stated, since none is "
        "checked. In this run (medians) brewstack took "
        f"{ratio_build:.1f} times as long as brewswitch, and brewvalue "
        f"{ratio_value:.1f} times.",
        "- **The cost.** brewtype's and brewswitch's are faster than both "
        "chains' three calls through `IBeverage` or a recipe, in every "
        "repetition; brewtype's is a constant expression, which the "
        "compiler can work out.",
        "- **The description.** Every design appends to one text in place, "
        f"which is allocated the same {texts} times; no order of the four is "
        "stated here, since none is checked.",
        "- **Copying.** A brewvalue drink clones each layer; a brewtype drink "
        "is a value with nothing on the heap, and copied faster in every "
        "repetition. brewstack's wrappers cannot be copied.",
        "- **Instructions.** brewtype runs the fewest, then brewswitch, "
        "brewvalue and brewstack.",
        "",
        "## Requests along a chain",
        "",
        "An espresso under N wrappers, the four condiments taken in turn ("
        + "; ".join(f"`{CHAINS['description'][design]}`, "
                    f"`{CHAINS['cost'][design]}` for {design}"
                    for design in CHAIN_DESIGNS)
        + "). brewtype's chain is a type N templates deep, one "
        f"type per depth, up to {deepest} (`bench/type_chain_benchmark.cpp`): "
        "GCC stops at 900 nested templates. The figure is the time of one "
        "request divided by N, in nanoseconds.",
        "",
        "A description:",
        "",
    ])
    add(chain_table(run, "description"))
    add(["", "A cost:", ""])
    add(chain_table(run, "cost"))
    add([
        "",
        "- **A description takes time linear in the depth**, in every "
        "design: from 16 wrappers on, the time per wrapper stays within a "
        "factor of 3 of its smallest value. Each wrapper appends to the text "
        "it receives and returns it without a copy; the text grows by "
        "doubling.",
        "- **brewtype's cost is faster than both chains' at every depth**, in "
        "every repetition: its wrappers' calls are direct and known when it "
        "is compiled, so the compiler can inline them, where brewstack and "
        "brewvalue make one indirect call per wrapper.",
        "- **A cost request on 16 wrappers takes more time per wrapper than "
        "on 8**, in brewstack and brewvalue alike, in every repetition. "
        "Since both designs show it, it comes from the nesting of the calls, "
        "not from where the objects lie; one likely cause is calls nested "
        "deeper than the processor's return-address predictor holds, which "
        "this machine cannot measure (it has no hardware performance "
        "counters).",
        "",
        "One vector per condiment class holds brewstack's wrappers, because "
        "each must be destroyed as its own class: `IBeverage` has no virtual "
        "destructor, so one `std::vector<std::unique_ptr<IBeverage>>` would "
        "destroy them wrongly (see `lessons/natural_smart_pointer.cpp`).",
        "",
        "### The heap padding",
        "",
        "The benchmark program pads the top of glibc's heap "
        "(`mallopt(M_TOP_PAD)`). By default glibc gives the top of the heap "
        "back to the kernel each time a long description is freed, and "
        "faults fresh pages in on the next request: that is the allocator's "
        "cost, not the chain's. `brew_bench --default_heap` keeps it; the "
        "run's context records which was used.",
        "",
        "## Allocations of a whole run",
        "",
        "Each program's run of its orders, as the allocation hook counts it "
        "(each program's copy with the hook, such as "
        "`build/docs/tests/brewstack_failalloc`, run with "
        "`BREWTEST_ALLOC_REPORT`; "
        "libstdc++, as the docs preset builds):",
        "",
        "| Program | allocations |",
        "|---|---:|",
    ])
    add(f"| {design} | {alloc[design]} |" for design in DESIGNS)
    add([
        "",
        f"brewtype's {alloc['brewtype']} are the descriptions' texts of the "
        "seven reports, and nothing else. brewvalue allocates the same texts "
        "and 7 recipes, one per order made; brewstack the same texts, its 7 "
        "objects and the 2 texts its base beverages store. brewswitch makes "
        "one drink: its fifth order's allocations, and no others.",
        "",
        "## Whole process",
        "",
        "Instructions from exec to exit, as `bench/process.sh` prints them, "
        "each program against a floor that prints the same bytes: the C++ "
        "floors (`bench/floor_*.cpp`; brewvalue and brewtype print "
        "brewstack's bytes and share its floor) with the same flushes "
        "through `std::cout` and nothing else, and the C floor "
        "(`bench/floor_write.c`) in one `write(2)` from a static program. "
        "The static rows are fully static copies of the same programs "
        "(`build/docs/bench/static/`).",
        "",
    ])
    add(process_table(figures))
    add([
        "",
        "- Linked dynamically, each program runs within "
        f"{max(dynamic_ratios) - 1:.1%} of its floor's instructions: the "
        "drinks themselves (their objects, allocations, descriptions and "
        "costs, and binding the library functions they call) cost "
        + ", ".join(f"{count(drinks[design])} in {design}"
                    for design in DESIGNS)
        + ". The rest is dynamic loading and the start-up of the C++ "
        "runtime.",
        "- Linked statically, brewstack runs "
        f"{dynamic['brewstack'] / static['brewstack']:.0f} times fewer "
        "instructions, and the drinks' share is larger: each program runs "
        f"{min(static_ratios):.3f} to {max(static_ratios):.3f} times its "
        "floor's count (the drinks: "
        + ", ".join(f"{count(static_drinks[design])} in {design}"
                    for design in DESIGNS)
        + "). What remains beside them is mostly the C++ runtime's locale "
        "and stream set-up: brewstack runs "
        f"{static['brewstack'] / static['floor_write']:.1f} times the "
        "instructions of the C program that makes one `write(2)` of the "
        "same bytes.",
        "- Wall times are not shown: they are dominated by `exec` and page "
        "faults and vary from run to run on a shared machine; the "
        "instruction counts are the figures to compare.",
    ])
    cited_paths_exist(out)
    return "\n".join(wrap(out)) + "\n"


def cited_paths_exist(lines):
    """Every file of the project that the text cites is there."""
    for line in lines:
        for path in re.findall(r"`([\w./-]+/[\w.-]+\.\w+)`", line):
            if not path.startswith("build/") and not os.path.exists(
                    os.path.join(ROOT, path)):
                raise FactError(f"the text cites {path}, which is not there")


def wrap(lines):
    """Fills paragraphs and list items to 79 columns; leaves headings,
    tables, comments and code as they are."""
    wrapped = []
    code = False
    for line in lines:
        if line.startswith("```"):
            code = not code
        if code or not line or line[0] in "#|<`":
            wrapped.append(line)
        elif line.startswith("- "):
            wrapped.extend(textwrap.wrap(line, 79, subsequent_indent="  ",
                                         break_long_words=False,
                                         break_on_hyphens=False))
        else:
            wrapped.extend(textwrap.wrap(line, 79, break_long_words=False,
                                         break_on_hyphens=False))
    return wrapped


def load(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--write", action="store_true")
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--process-table", metavar="FIGURES")
    options = parser.parse_args()
    if options.process_table:
        print("\n".join(process_table(load(options.process_table))))
        return 0
    try:
        text = render(Run(load(BENCHMARKS)), load(FIGURES))
    except FactError as error:
        print(f"render.py: a fact the README states no longer holds: "
              f"{error}", file=sys.stderr)
        return 1
    if options.write:
        with open(README, "w", encoding="utf-8") as file:
            file.write(text)
        return 0
    with open(README, encoding="utf-8") as file:
        current = file.read()
    if current != text:
        sys.stdout.writelines(difflib.unified_diff(
            current.splitlines(keepends=True), text.splitlines(keepends=True),
            "bench/README.md", "rendered from bench/results/"))
        print("render.py: bench/README.md is not what the kept results "
              "render: run cmake --build --preset docs --target docs_bench",
              file=sys.stderr)
        return 1
    print("bench/README.md is the rendering of bench/results/, and every "
          "fact it states holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
