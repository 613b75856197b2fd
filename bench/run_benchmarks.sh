#!/usr/bin/env bash
# Runs the benchmarks as bench/README.md shows them: the docs preset's build,
# 5 repetitions in random order, pinned to one CPU with taskset; keeps their
# JSON in bench/results/benchmarks.json and renders the README from it.
# It takes minutes; `cmake --build --preset docs --target docs_bench` renders
# again from the kept JSON without rerunning them.
#   bench/run_benchmarks.sh [CPU]   # from the project's root; default: the last CPU
set -euo pipefail
cd "$(dirname "$0")/.."
command -v taskset >/dev/null || { echo "run_benchmarks.sh: taskset is needed" >&2; exit 1; }
cpu=${1:-$(($(nproc) - 1))}

echo "building the docs preset..." >&2
cmake --preset docs >/dev/null
cmake --build --preset docs --target brew_bench >/dev/null

out=bench/results/benchmarks.json
taskset -c "$cpu" build/docs/bench/brew_bench \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_out="$out" --benchmark_out_format=json
python3 bench/render.py --write
