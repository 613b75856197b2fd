#!/usr/bin/env bash
# Whole-process cost of each program against floor programs that print the
# same bytes (brewvalue prints brewstack's, so it shares brewstack's floor): instructions from callgrind (repeatable on a busy machine) and,
# where hyperfine is installed, wall time. Builds what it measures first.
#   bench/process.sh            # from the project's root
set -euo pipefail
cd "$(dirname "$0")/.."

command -v valgrind >/dev/null || { echo "process.sh: valgrind is needed" >&2; exit 1; }

echo "building the bench and static presets..." >&2
cmake --preset bench >/dev/null
cmake --build --preset bench --target brewstack brewswitch brewvalue floor_brewstack floor_brewswitch floor_write >/dev/null
cmake --preset static >/dev/null
cmake --build --preset static --target brewstack brewswitch brewvalue floor_brewstack floor_brewswitch >/dev/null

dynamic=build/bench
static=build/static
bin=bin  # where the build puts the programs
floor_c=$dynamic/bench/floor_write

# A floor only counts if it prints exactly what its program prints.
same_output() {
  cmp -s <("$1") <("$2") || { echo "process.sh: $1 and $2 print different bytes" >&2; exit 1; }
}

# Instructions executed from exec to exit.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p'
}

# Mean wall time in microseconds, or "-" without hyperfine.
wall_us() {
  command -v hyperfine >/dev/null || { echo "-"; return; }
  local csv
  csv=$(mktemp)
  hyperfine -N --style none --warmup 100 --runs 2000 --export-csv "$csv" "$1" >/dev/null 2>&1
  awk -F, 'NR == 2 { printf "%.0f", $2 * 1e6 }' "$csv"
  rm -f "$csv"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

row() {  # label program floor goal ("-": shown for information)
  local label=$1 program=$2 floor=$3 goal=$4
  same_output "$program" "$floor"
  local pi fi pw fw r verdict
  pi=$(instructions "$program"); fi=$(instructions "$floor")
  pw=$(wall_us "$program"); fw=$(wall_us "$floor")
  r=$(ratio "$pi" "$fi")
  verdict=-
  [[ $goal == - ]] ||
    verdict=$(awk -v r="$r" -v g="$goal" 'BEGIN { printf "%s <= %s", (r <= g) ? "meets" : "MISSES", g }')
  printf '| %-34s | %10s | %10s | %7s | %8s | %8s | %s |\n' \
    "$label" "$pi" "$fi" "$r" "$pw" "$fw" "$verdict"
}

echo "| program against its floor           | instr.     | floor      | ratio   | µs       | floor µs | goal |"
echo "|------------------------------------|-----------:|-----------:|--------:|---------:|---------:|------|"
# The goals: the drinks' machinery is at most 5% of a normal (dynamic) run's
# instructions, and static brewstack is within 3x of one write(2) from C.
row "brewstack vs C++ floor (dynamic)"   $dynamic/$bin/brewstack  $dynamic/bench/floor_brewstack  1.05
row "brewswitch vs C++ floor (dynamic)"  $dynamic/$bin/brewswitch $dynamic/bench/floor_brewswitch 1.05
row "brewvalue vs C++ floor (dynamic)"   $dynamic/$bin/brewvalue     $dynamic/bench/floor_brewstack  1.05
row "brewstack vs C++ floor (static)"    $static/$bin/brewstack   $static/bench/floor_brewstack   -
row "brewswitch vs C++ floor (static)"   $static/$bin/brewswitch  $static/bench/floor_brewswitch  -
row "brewvalue vs C++ floor (static)"    $static/$bin/brewvalue      $static/bench/floor_brewstack   -
row "brewstack static vs one write(2)"   $static/$bin/brewstack   $floor_c                        3
row "brewstack static vs dynamic"        $static/$bin/brewstack   $dynamic/$bin/brewstack              -
