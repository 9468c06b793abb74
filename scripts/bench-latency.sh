#!/usr/bin/env bash
# Times whole runs of `dialsmith parse --format json` on a generated
# configuration of 100,000 annotated entries (~11 MB) against two programs
# that merely read the file (grep counting decorators, wc counting lines),
# and prints how many times slower the parse is than each.
#
#   scripts/bench-latency.sh <path-to-dialsmith>
#
# The file is the one bench/generate_config.cpp makes (dialsmith_bench
# --write-config=PATH writes that one for comparison).
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 <path-to-dialsmith>" >&2
  exit 2
fi
dialsmith=$1
if [[ ! -x $dialsmith ]]; then
  echo "bench-latency: $dialsmith is not an executable" >&2
  exit 1
fi
command -v hyperfine >/dev/null || { echo "bench-latency: hyperfine is missing (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/bench.lua"

awk -v entries=100000 'BEGIN {
  printf "local wezterm = require '\''wezterm'\''\nlocal config = wezterm.config_builder()\n-- <<TUNER-START>>\n"
  for (i = 0; i < entries; i++) {
    k = i % 4
    if (k == 0) {
      printf "-- @ui:slider(min=8, max=72, step=1, label=\"Font size %d\")\nconfig.font_size_%d = 14\n", i, i
    } else if (k == 1) {
      printf "-- @ui:select(options=[block, bar, underline], label=\"Cursor style %d\")\nconfig.cursor_style_%d = \"block\"\n", i, i
    } else if (k == 2) {
      printf "-- @ui:color_picker(format=\"hex\", alpha=false)\nconfig.colors_%d = config.colors_%d or {}\nconfig.colors_%d.background = \"#1e1e2e\", -- background\n", i, i, i
    } else {
      printf "-- @ui:theme_selector(allow_custom=true, presets={dark: \"Dracula\", light: \"Solarized\"})\nconfig.color_scheme_%d = \"Dracula\"\n", i
    }
    printf "\n"
  }
  printf "-- <<TUNER-END>>\nreturn config\n"
}' > "$file"

echo "bench-latency: $(wc -c < "$file") bytes, $(grep -c -F -- '-- @ui:' "$file") decorators"
if ! "$dialsmith" parse --format json "$file" > "$work/out.json"; then
  echo "bench-latency: dialsmith parse failed on the generated file" >&2
  exit 1
fi

q_dialsmith=$(printf '%q' "$dialsmith")
q_file=$(printf '%q' "$file")
hyperfine -N --warmup 2 --min-runs 10 --export-csv "$work/times.csv" \
  -n parse "$q_dialsmith parse --format json $q_file" \
  -n grep "grep -c -F -- '-- @ui:' $q_file" \
  -n wc "wc -l $q_file"

# Columns: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, 'NR > 1 { mean[$1] = $2 }
  END {
    printf "parse: %.1f ms mean\n", mean["parse"] * 1000
    printf "parse / grep -c: %.1fx\n", mean["parse"] / mean["grep"]
    printf "parse / wc -l:   %.1fx\n", mean["parse"] / mean["wc"]
  }' "$work/times.csv"

if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -f 'parse peak RSS: %M KiB' "$dialsmith" parse --format json "$file" > /dev/null
fi
