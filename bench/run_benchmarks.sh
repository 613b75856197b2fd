#!/usr/bin/env bash
# Runs the benchmarks as bench/README.md shows them and keeps their JSON in
# bench/results/benchmarks.json: the docs preset's build, pinned to one CPU
# with taskset, 5 repetitions of each in random order (a few minutes).
# Then renders the page's fragments from it, which fails when a statement
# they make no longer holds.
#   bench/run_benchmarks.sh [CPU]   # default: the last CPU
set -euo pipefail
cd "$(dirname "$0")/.."
cpu=${1:-$(($(nproc) - 1))}
cmake --preset docs >/dev/null
cmake --build --preset docs --target brew_bench >/dev/null
taskset -c "$cpu" build/docs/bench/brew_bench --benchmark_min_time=0.2 \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_out=bench/results/benchmarks.json --benchmark_out_format=json
cmake --build --preset docs --target bench_fragments
