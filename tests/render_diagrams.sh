#!/usr/bin/env bash
# Renders every Mermaid diagram of README.md with mermaid-cli (mmdc) and a
# Chromium found on PATH; fails if one does not parse. Exits 77 (skipped)
# where either tool is missing.
#   tests/render_diagrams.sh [README.md] [output folder]
set -euo pipefail
readme=${1:-"$(dirname "$0")/../README.md"}
out=${2:-"$(mktemp -d)"}
mkdir -p "$out"

mmdc=$(command -v mmdc || true)
chromium=$(command -v chromium || command -v chromium-browser || true)
if [[ -z $mmdc || -z $chromium ]]; then
  echo "mmdc or chromium not found: diagrams not rendered"
  exit 77
fi

args='"--disable-gpu", "--disable-background-networking", "--no-first-run"'
# Chromium will not start as root without it; other users keep the sandbox.
[[ $(id -u) == 0 ]] && args+=', "--no-sandbox"'
config="$out/puppeteer.json"
printf '{ "executablePath": "%s", "args": [%s] }\n' "$chromium" "$args" >"$config"

awk -v out="$out" '
  /^```mermaid$/ { n++; file = sprintf("%s/diagram%d.mmd", out, n); inside = 1; next }
  /^```$/ && inside { inside = 0; close(file); next }
  inside { print > file }
' "$readme"

status=0
for diagram in "$out"/diagram*.mmd; do
  if "$mmdc" -q -p "$config" -i "$diagram" -o "${diagram%.mmd}.png" -b white; then
    echo "rendered ${diagram%.mmd}.png"
  else
    echo "FAILED: $diagram"
    status=1
  fi
done
exit "$status"
