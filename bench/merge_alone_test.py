"""Tests of one design measured alone and merged into the kept results:
merge_benchmarks.merge for the benchmarks, measure.alone for the counts.

    merge_alone_test.py RESULTS   (bench/results)

The kept results are the fixture: a run of one design is made from their
own entries, under a new date.
"""

import copy
import json
import sys
import unittest
from pathlib import Path

import measure
import merge_benchmarks

RESULTS = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else Path("results")


def run_of(kept_text, design, **context):
    """A run of DESIGN alone, in Google Benchmark's layout: KEPT's own
    entries of it, under KEPT's context changed by CONTEXT."""
    kept = json.loads(kept_text)
    head = json.dumps({"context": dict(kept["context"], **context)},
                      indent=2)[:-len("\n  }\n}")]
    _, entries = merge_benchmarks.parse(kept_text)
    blocks = [block for block, entry in entries
              if merge_benchmarks.design_of(entry) == design]
    return head + merge_benchmarks.HEAD + ",\n".join(blocks) + "\n  ]\n}\n"


def without(text, design):
    """TEXT's lines outside DESIGN's entries and the measured_alone line."""
    head, entries = merge_benchmarks.parse(text)
    head = "\n".join(line for line in head.splitlines()
                     if '"measured_alone"' not in line).rstrip(",")
    return [head.rstrip(",")] + [block for block, entry in entries
                                 if merge_benchmarks.design_of(entry) != design]


class MergeBenchmarksTest(unittest.TestCase):
    def setUp(self):
        self.kept = (RESULTS / "benchmarks.json").read_text(encoding="utf-8")
        _, entries = merge_benchmarks.parse(self.kept)
        self.designs = sorted({merge_benchmarks.design_of(entry)
                               for _, entry in entries})

    def test_replaces_only_the_design_measured(self):
        for design in self.designs:
            with self.subTest(design=design):
                run = run_of(self.kept, design, date="2030-01-02T03:04:05")
                merged = merge_benchmarks.merge(self.kept, run, design)
                self.assertEqual(without(merged, design),
                                 without(self.kept, design))
                runs = [entry for _, entry in merge_benchmarks.parse(run)[1]]
                got = [entry for _, entry in merge_benchmarks.parse(merged)[1]
                       if merge_benchmarks.design_of(entry) == design]
                self.assertEqual(got, runs)
                context = json.loads(merged)["context"]
                self.assertEqual(context["date"],
                                 json.loads(self.kept)["context"]["date"])
                self.assertEqual(context["measured_alone"][design]["date"],
                                 "2030-01-02T03:04:05")

    def test_a_design_measured_again_keeps_the_others_measured_alone(self):
        first, second = self.designs[:2]
        once = merge_benchmarks.merge(
            self.kept, run_of(self.kept, first, date="first"), first)
        twice = merge_benchmarks.merge(
            once, run_of(once, second, date="second"), second)
        again = merge_benchmarks.merge(
            twice, run_of(twice, first, date="again"), first)
        alone = json.loads(again)["context"]["measured_alone"]
        self.assertEqual({name: run["date"] for name, run in alone.items()},
                         {first: "again", second: "second"})

    def test_refuses_a_run_that_does_not_compare(self):
        design = self.designs[0]
        for change in ({"compiler": "Clang 14.0.6"}, {"heap": "default"},
                       {"build_type": "Debug"}, {"host_name": "elsewhere"}):
            with self.subTest(change=change):
                run = run_of(self.kept, design, **change)
                with self.assertRaises(SystemExit):
                    merge_benchmarks.merge(self.kept, run, design)
        other = self.designs[1]
        with self.assertRaises(SystemExit):
            merge_benchmarks.merge(self.kept, run_of(self.kept, other), design)


class AloneTest(unittest.TestCase):
    def setUp(self):
        self.kept = json.loads(
            (RESULTS / "figures.json").read_text(encoding="utf-8"))

    def measured(self, design, floors):
        """A measurement of DESIGN and FLOORS, each count one more than
        kept (1 where none is kept)."""
        found = {"environment": dict(self.kept["environment"]),
                 "process": {}, "fifth_order": {}}
        for linkage, programs in self.kept["process"].items():
            found["process"][linkage] = {
                name: programs.get(name, 0) + 1 for name in [design, *floors]}
        found["fifth_order"][design] = {
            key: value + 1 for key, value in
            self.kept["fifth_order"].get(
                design, {"allocations": 0, "instructions": 0}).items()}
        return found

    def test_takes_the_design_and_only_new_floors(self):
        design = next(iter(self.kept["fifth_order"]))
        kept_floor = next(name for name in self.kept["process"]["dynamic"]
                          if name.startswith("floor_"))
        whole = measure.alone(self.kept, self.measured(
            design, [kept_floor, "floor_new"]), design)
        expected = copy.deepcopy(self.kept)
        for programs in expected["process"].values():
            programs[design] += 1
            programs["floor_new"] = 1
        for key in expected["fifth_order"][design]:
            expected["fifth_order"][design][key] += 1
        self.assertEqual(whole, expected)

    def test_adds_a_new_design(self):
        whole = measure.alone(self.kept, self.measured("brewnew", []),
                              "brewnew")
        self.assertEqual(whole["fifth_order"]["brewnew"],
                         {"allocations": 1, "instructions": 1})
        rest = copy.deepcopy(whole)
        del rest["fifth_order"]["brewnew"]
        for programs in rest["process"].values():
            del programs["brewnew"]
        self.assertEqual(rest, self.kept)


if __name__ == "__main__":
    unittest.main()
