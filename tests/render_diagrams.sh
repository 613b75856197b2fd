#!/usr/bin/env bash
# Renders every Mermaid diagram of the Markdown pages given with mermaid-cli
# (mmdc) in Chromium, and fails if one does not render or none is found.
#   tests/render_diagrams.sh MMDC CHROMIUM OUTPUT_FOLDER PAGE...
set -euo pipefail
mmdc=$1
chromium=$2
out=$3
shift 3
mkdir -p "$out"

args='"--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"'
# Chromium will not start as root without it; other users keep the sandbox.
[[ $(id -u) == 0 ]] && args+=', "--no-sandbox"'
config="$out/puppeteer.json"
printf '{ "executablePath": "%s", "args": [%s] }\n' "$chromium" "$args" >"$config"

rm -f "$out"/*.mmd "$out"/*.png
for page in "$@"; do
  awk -v out="$out" -v stem="${page//\//_}" '
    /^```mermaid$/ { n++; file = sprintf("%s/%s.%d.mmd", out, stem, n); inside = 1; next }
    /^```$/ && inside { inside = 0; close(file); next }
    inside { print > file }
  ' "$page"
done

shopt -s nullglob
diagrams=("$out"/*.mmd)
((${#diagrams[@]})) || { echo "no Mermaid diagram in $*"; exit 1; }
status=0
for diagram in "${diagrams[@]}"; do
  if "$mmdc" -q -p "$config" -i "$diagram" -o "${diagram%.mmd}.png" -b white; then
    echo "rendered ${diagram%.mmd}.png"
  else
    echo "FAILED: $diagram"
    status=1
  fi
done
exit "$status"
