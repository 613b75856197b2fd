#!/usr/bin/env bash
# Runs the benchmarks as bench/README.md shows them and keeps their JSON in
# bench/results/benchmarks.json: the docs preset's build, pinned to one CPU
# with taskset, 5 repetitions of each in random order (a few minutes).
# With --design, only that design's benchmarks run, and are merged into the
# kept ones (bench/merge_benchmarks.py), with its counts (bench/measure.py
# --design): every other design's figures stay as they are.
# Then renders the page's fragments from the kept results, which fails when
# a statement they make no longer holds.
#   bench/run_benchmarks.sh [CPU]                  # default: the last CPU
#   bench/run_benchmarks.sh --design DESIGN [CPU]
set -euo pipefail
cd "$(dirname "$0")/.."
design=
if [[ ${1-} == --design ]]; then
  if [[ -z ${2-} ]]; then
    echo "usage: bench/run_benchmarks.sh [--design DESIGN] [CPU]" >&2
    exit 2
  fi
  design=$2
  shift 2
fi
cpu=${1:-$(($(nproc) - 1))}
cmake --preset docs >/dev/null
if [[ -z $design ]]; then
  cmake --build --preset docs --target brew_bench >/dev/null
  taskset -c "$cpu" build/docs/bench/brew_bench --benchmark_min_time=0.2 \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_out=bench/results/benchmarks.json --benchmark_out_format=json
else
  python3 -c 'import json, sys
names = [d["name"] for d in json.load(open(sys.argv[1]))["designs"]]
if sys.argv[2] not in names:
    sys.exit("bench/run_benchmarks.sh: no design " + sys.argv[2] +
             " in BREW_DESIGNS: " + " ".join(names))' \
    build/docs/designs.json "$design"
  cmake --build --preset docs --target brew_bench bench_programs >/dev/null
  alone=build/docs/bench/$design.json
  taskset -c "$cpu" build/docs/bench/brew_bench --benchmark_min_time=0.2 \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    "--benchmark_filter=^[^/]+/$design/" \
    "--benchmark_out=$alone" --benchmark_out_format=json
  python3 -B bench/merge_benchmarks.py --design "$design" \
    bench/results/benchmarks.json "$alone"
  python3 -B bench/measure.py write --design "$design" \
    bench/results/figures.json build/docs
fi
# The fragments, rendered as the build does, and then as the docs test
# does, which fails where the kept results lack a design.
cmake --build --preset docs --target bench_fragments
ctest --test-dir build/docs -R '^docs\.bench_measured$' --output-on-failure
