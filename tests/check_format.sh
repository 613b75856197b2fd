#!/usr/bin/env bash
# Checks the project's own C and C++ files against .clang-format, or with
# --fix formats them in place; run from the project's root.
#   tests/check_format.sh [--fix] [git] [clang-format]
# The files are those git tracks or would add (ignored ones aside), outside
# any build folder: a folder holding a CMakeCache.txt, whatever its name.
set -euo pipefail
fix=false
if [[ ${1-} == --fix ]]; then
  fix=true
  shift
fi
git=${1:-git}
clang_format=${2:-clang-format}

build_folders=()
while IFS= read -r -d '' cache; do
  # An in-source build's cache, at the root, leaves the sources in place.
  [[ $cache == ./CMakeCache.txt ]] || build_folders+=("${cache%CMakeCache.txt}")
done < <(find . -path ./.git -prune -o -name CMakeCache.txt -print0)

sources=()
while IFS= read -r -d '' source; do
  # A file deleted from the work tree but still tracked has nothing to check.
  [[ -f $source ]] || continue
  for folder in "${build_folders[@]}"; do
    [[ ./$source == "$folder"* ]] && continue 2
  done
  sources+=("$source")
done < <("$git" ls-files -z --cached --others --exclude-standard \
  -- '*.c' '*.h' '*.cpp' '*.hpp' '*.cc')
((${#sources[@]})) || { echo "check_format.sh: no sources found" >&2; exit 1; }

if $fix; then
  echo "formatting ${#sources[@]} files"
  exec "$clang_format" -i "${sources[@]}"
fi
echo "checking ${#sources[@]} files"
"$clang_format" --dry-run --Werror "${sources[@]}" && exit 0
unformatted=()
for source in "${sources[@]}"; do
  "$clang_format" --dry-run --Werror "$source" 2>/dev/null ||
    unformatted+=("$source")
done
echo "not formatted as .clang-format says: ${unformatted[*]}"
echo "fix with: cmake --build --preset default --target format"
echo "      or: $clang_format -i ${unformatted[*]}"
exit 1
