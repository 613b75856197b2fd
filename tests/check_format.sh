#!/usr/bin/env bash
# Checks every C and C++ source of the work tree, tracked or not yet added
# (ignored files aside), against .clang-format; fails on the first difference.
#   tests/check_format.sh [git] [clang-format]     # from the project's root
set -euo pipefail
git=${1:-git}
clang_format=${2:-clang-format}
mapfile -d '' sources < <("$git" ls-files -z --cached --others --exclude-standard \
  -- '*.c' '*.h' '*.cpp' '*.hpp' '*.cc')
# A file deleted from the work tree but still tracked has nothing to check.
existing=()
for source in "${sources[@]}"; do
  [[ -f $source ]] && existing+=("$source")
done
((${#existing[@]})) || { echo "check_format.sh: no sources found" >&2; exit 1; }
echo "checking ${#existing[@]} files"
"$clang_format" --dry-run --Werror "${existing[@]}"
