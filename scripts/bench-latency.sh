#!/usr/bin/env bash
# Times whole runs of `dialsmith parse --format json` on a generated
# configuration of 100,000 annotated entries (~11 MB) against two programs
# that merely read the file (grep counting decorators, wc counting lines),
# and prints how many times slower the parse is than each.
#
# Then times the everyday commands on examples/wezterm.lua, where start-up
# dominates: `parse` (table), `validate --all`, `widgets` and `--version`,
# next to /bin/true and `luac5.4 -p` on the same file, with their ratios.
#
# Last, `set` writing one value into a copy of the example (the copy is
# restored before every run, so each run really writes), next to `parse` and
# `luac5.4 -p` on the same copy: what the write adds is the plan, the Lua
# check, the rename and the flushes.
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

# Start-up latency: a small file, so what is measured is mostly the process
# itself (runtime, command line, logging, registration of the widget kinds).
example="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/examples/wezterm.lua"
q_example=$(printf '%q' "$example")
for args in "parse $q_example" "validate --all $q_example" "widgets" "--version"; do
  if ! eval "$q_dialsmith $args" > /dev/null; then
    echo "bench-latency: dialsmith $args failed" >&2
    exit 1
  fi
done
baselines=(-n true /bin/true)
if command -v luac5.4 >/dev/null; then
  baselines+=(-n luac "luac5.4 -p $q_example")
else
  echo "bench-latency: luac5.4 is missing (scripts/install-deps.sh); comparing with /bin/true only" >&2
fi
hyperfine -N --warmup 10 --min-runs 200 --export-csv "$work/startup.csv" \
  "${baselines[@]}" \
  -n version "$q_dialsmith --version" \
  -n widgets "$q_dialsmith widgets" \
  -n parse-table "$q_dialsmith parse $q_example" \
  -n validate-all "$q_dialsmith validate --all $q_example"

# Millisecond runs are easily disturbed by other work on the machine: the
# ratios use the median (column 4).
awk -F, 'NR > 1 { median[$1] = $4 }
  END {
    printf "%-13s %10s %9s %9s\n", "command", "median ms", "/ true", "/ luac"
    n = split("version widgets parse-table validate-all", names, " ")
    for (i = 1; i <= n; i++) {
      name = names[i]
      luac = ("luac" in median) ? sprintf("%8.1fx", median[name] / median["luac"]) : "        -"
      printf "%-13s %10.2f %8.1fx %s\n", name, median[name] * 1000, median[name] / median["true"], luac
    }
    printf "%-13s %10.2f\n", "true", median["true"] * 1000
    if ("luac" in median) printf "%-13s %10.2f\n", "luac -p", median["luac"] * 1000
  }' "$work/startup.csv"

# The write path: set on a copy, restored before each run.
copy="$work/wezterm.lua"
q_copy=$(printf '%q' "$copy")
cp "$example" "$copy"
if ! "$dialsmith" set "$copy" config.font_size=14 > /dev/null; then
  echo "bench-latency: dialsmith set failed on a copy of the example" >&2
  exit 1
fi
write_runs=(-n set "$q_dialsmith set $q_copy config.font_size=14" -n parse "$q_dialsmith parse $q_copy")
if command -v luac5.4 >/dev/null; then
  write_runs+=(-n luac "luac5.4 -p $q_copy")
fi
hyperfine -N --warmup 10 --min-runs 200 --prepare "cp $q_example $q_copy" --export-csv "$work/set.csv" \
  "${write_runs[@]}"
awk -F, 'NR > 1 { median[$1] = $4 }
  END {
    printf "%-13s %10s %9s\n", "command", "median ms", "/ parse"
    printf "%-13s %10.2f %8.1fx\n", "set", median["set"] * 1000, median["set"] / median["parse"]
    printf "%-13s %10.2f\n", "parse", median["parse"] * 1000
    if ("luac" in median) printf "%-13s %10.2f\n", "luac -p", median["luac"] * 1000
  }' "$work/set.csv"
