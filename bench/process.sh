#!/usr/bin/env bash
# Whole-process instructions of each program against a floor program that
# prints the same bytes (brewvalue and brewtype print brewstack's, so they
# share its floor), dynamic and fully static: measured again with callgrind
# in the docs preset's build and in bench/measure.py's fixed environment, and
# printed as bench/README.md shows the table. Builds what it measures first.
#   bench/process.sh            # from the project's root
set -euo pipefail
cd "$(dirname "$0")/.."

command -v valgrind >/dev/null || { echo "process.sh: valgrind is needed" >&2; exit 1; }

echo "building the docs preset..." >&2
cmake --preset docs >/dev/null
cmake --build --preset docs >/dev/null

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
python3 bench/measure.py --write "$figures" build/docs
python3 bench/render.py --process-table "$figures"
