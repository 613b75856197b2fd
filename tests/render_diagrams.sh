#!/usr/bin/env bash
# Renders every Mermaid diagram of a Markdown file with mermaid-cli (mmdc) in
# Chromium, and fails if one does not render.
#   tests/render_diagrams.sh MMDC CHROMIUM [README.md] [output folder]
set -euo pipefail
mmdc=$1
chromium=$2
readme=${3:-"$(dirname "$0")/../README.md"}
out=${4:-"$(mktemp -d)"}
mkdir -p "$out"

args='"--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"'
# Chromium will not start as root without it; other users keep the sandbox.
[[ $(id -u) == 0 ]] && args+=', "--no-sandbox"'
config="$out/puppeteer.json"
printf '{ "executablePath": "%s", "args": [%s] }\n' "$chromium" "$args" >"$config"

rm -f "$out"/diagram*.mmd "$out"/diagram*.png
awk -v out="$out" '
  /^```mermaid$/ { n++; file = sprintf("%s/diagram%d.mmd", out, n); inside = 1; next }
  /^```$/ && inside { inside = 0; close(file); next }
  inside { print > file }
' "$readme"

shopt -s nullglob
diagrams=("$out"/diagram*.mmd)
((${#diagrams[@]})) || { echo "no Mermaid diagram in $readme"; exit 1; }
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
