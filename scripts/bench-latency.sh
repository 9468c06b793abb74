#!/usr/bin/env bash
# Speed and memory of whole dialsmith runs, next to `luac5.4 -p`, which reads
# and compiles every token of the same file.
#
#   1. A generated configuration of 100,000 annotated entries (~12 MB, valid
#      Lua: luac5.4 -p compiles it): `parse --format json` and `validate`
#      timed against `luac5.4 -p` in the same rounds, as ratios.
#   2. Peak memory (/usr/bin/time %M) of every command on that file, and of
#      the commands on one 10 MB decorator line, as multiples of the file size.
#   3. Start-up latency on examples/wezterm.lua: `parse` and `validate --all`
#      against `luac5.4 -p` on the same file, `--version` and `widgets`
#      against /bin/true, `inspect` next to them.
#   4. `set` writing one value into a copy of the example (the copy is
#      restored before every run, so each run really writes), next to `parse`
#      and `luac5.4 -p` on the same copy: what the write adds is the plan, the
#      Lua check, the rename and the flushes.
#   5. `check` on configurations of plain assignments (known settings,
#      mistakes of every kind, nested colour tables, key bindings, a new
#      unknown name per block) of 16 MiB and of just under the 64 MiB limit:
#      the time per byte on the big one must stay within 1.25x of the small
#      one's (linear time), and its peak memory is shown.
#
# Each goal is printed with "ok" or "MISSED"; the script fails only when a
# command fails or a tool is missing, since timings depend on the machine.
#
#   [BENCH_ROUNDS=5] scripts/bench-latency.sh <path-to-dialsmith>
#
# The big file is the one bench/generate_config.cpp makes (`dialsmith_bench
# --write-config=PATH` writes that one for comparison); keep the two in step.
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
rounds=${BENCH_ROUNDS:-5}
if [[ ! $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "bench-latency: BENCH_ROUNDS must be a positive whole number, not '$rounds'" >&2
  exit 2
fi
for tool in hyperfine luac5.4; do
  command -v "$tool" >/dev/null || { echo "bench-latency: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "bench-latency: /usr/bin/time is missing (scripts/install-deps.sh)" >&2; exit 1; }

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
big="$work/bench.lua"
line="$work/line.lua"
example="$root/examples/wezterm.lua"

awk -v entries=100000 'BEGIN {
  printf "local wezterm = require '\''wezterm'\''\nlocal config = wezterm.config_builder()\n-- <<TUNER-START>>\n"
  for (i = 0; i < entries; i++) {
    k = i % 4
    if (k == 0) {
      printf "-- @ui:slider(min=8, max=72, step=1, label=\"Font size %d\")\nconfig.font_size_%d = 14\n", i, i
    } else if (k == 1) {
      printf "-- @ui:select(options=[block, bar, underline], label=\"Cursor style %d\")\nconfig.cursor_style_%d = \"block\"\n", i, i
    } else if (k == 2) {
      printf "-- @ui:color_picker(format=\"hex\", alpha=false)\nconfig.colors_%d = config.colors_%d or {}\nconfig.colors_%d.background = \"#1e1e2e\" -- background\n", i, i, i
    } else {
      printf "-- @ui:theme_selector(allow_custom=true, presets={dark: \"Dracula\", light: \"Solarized\"})\nconfig.color_scheme_%d = \"Dracula\"\n", i
    }
    printf "\n"
  }
  printf "-- <<TUNER-END>>\nreturn config\n"
}' > "$big"

# One decorator line of 10 MB: a select with a million short options, the
# shape that costs the most memory per byte (every option is a value).
awk -v bytes=10000000 'BEGIN {
  printf "local config = {}\n-- <<TUNER-START>>\n-- @ui:select(options=["
  n = 0
  for (i = 0; n < bytes; i++) { s = sprintf("o%d, ", i); printf "%s", s; n += length(s) }
  printf "last], type=string)\nconfig.choice = \"o1\"\n-- <<TUNER-END>>\nreturn config\n"
}' > "$line"

# One file per run: luac5.4 -p with two files frees a block twice.
if ! luac5.4 -p "$big" || ! luac5.4 -p "$line"; then
  echo "bench-latency: the generated files are not valid Lua" >&2
  exit 1
fi
big_bytes=$(wc -c < "$big")
line_bytes=$(wc -c < "$line")
echo "bench-latency: $big_bytes bytes, $(grep -c -F -- '-- @ui:' "$big") decorators; one decorator line of $line_bytes bytes"
if ! "$dialsmith" parse --format json "$big" > /dev/null; then
  echo "bench-latency: dialsmith parse failed on the generated file" >&2
  exit 1
fi

q() { printf '%q' "$1"; }
q_dialsmith=$(q "$dialsmith")
q_big=$(q "$big")

# Timings are taken in rounds: every command runs in each round, and a ratio
# is the median of the rounds' ratios, so a machine whose speed drifts (other
# work, a shared host) shifts both sides of a ratio alike. The spread of the
# rounds' ratios is shown beside it.
# Small statistics for awk: the median of n values, and their range.
awk_stats='
function median_of(v, n,    i, j, t) {
  for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
  return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
# Per command: the median of the rounds medians (time) and of the rounds ratios to base.
function summarise(name, base,    r, times, ratios) {
  for (r = 1; r <= rounds; r++) { times[r] = m[r, name]; ratios[r] = m[r, name] / m[r, base] }
  med_time = median_of(times, rounds)
  med_ratio = median_of(ratios, rounds)
  low = ratios[1]; high = ratios[rounds]
}
FNR == 1 { ++rounds; next }
{ m[rounds, $1] = $4; if (!($1 in seen)) { seen[$1] = 1; order[++names] = $1 } }
'

# --- 1. The big file: dialsmith against luac5.4 -p, in rounds ---------------
echo
echo "== ${big_bytes}-byte configuration: median time against luac5.4 -p ($rounds rounds)"
for ((round = 1; round <= rounds; round++)); do
  hyperfine -N --warmup 1 --runs 7 --export-csv "$work/big.$round.csv" --style none \
    -n luac "luac5.4 -p $q_big" \
    -n json "$q_dialsmith parse --format json $q_big" \
    -n validate "$q_dialsmith validate $q_big" > /dev/null
done
# Columns: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, "$awk_stats"'
  END {
    printf "%-28s %10s %8s %13s %6s %s\n", "command", "median ms", "/ luac", "rounds", "goal", ""
    summarise("luac", "luac")
    printf "%-28s %10.1f %8s\n", "luac5.4 -p", med_time * 1000, "1"
    split("json validate", list, " ")
    goal["json"] = 0.5; goal["validate"] = 0.25
    label["json"] = "parse --format json"; label["validate"] = "validate"
    for (i = 1; i <= 2; i++) {
      n = list[i]
      summarise(n, "luac")
      printf "%-28s %10.1f %7.2fx %6.2f-%.2fx %5.2fx %s\n", label[n], med_time * 1000, med_ratio, low, high, goal[n],
        med_ratio <= goal[n] ? "ok" : "MISSED"
    }
  }' "$work"/big.*.csv

# --- 2. Peak memory ----------------------------------------------------------
# peak FILE BYTES LIMIT_FACTOR LIMIT_EXTRA_KB LABEL ARGS...: one run, its peak
# resident set against FACTOR x the file size + EXTRA. A command may end with
# an error (the table stops at the first widget it cannot build); its status
# is shown, and the peak still counts.
peak() {
  local file=$1 bytes=$2 factor=$3 extra_kb=$4 label=$5
  shift 5
  local status=0
  # The file comes first for set (set FILE KEY=VALUE), last for the others.
  local args=("$@" "$file")
  [[ $1 == set ]] && args=(set "$file" "${@:2}")
  /usr/bin/time -f %M -o "$work/peak" "$dialsmith" "${args[@]}" > /dev/null 2> "$work/stderr" || status=$?
  local kb
  kb=$(tail -n 1 "$work/peak")
  awk -v label="$label" -v kb="$kb" -v bytes="$bytes" -v factor="$factor" -v extra="$extra_kb" -v status="$status" 'BEGIN {
    ratio = kb * 1024 / bytes
    limit_kb = factor * bytes / 1024 + extra
    goal = extra > 0 ? sprintf("%gx+%dMB", factor, extra / 1024) : sprintf("%gx", factor)
    printf "%-28s %9.1f %7.2fx %10s %-6s %s\n", label, kb / 1024, ratio, goal, kb <= limit_kb ? "ok" : "MISSED", status == 0 ? "" : "(status " status ")"
  }'
}
mem_header() { printf "%-28s %9s %8s %10s\n" "command" "peak MB" "/ file" "goal"; }

echo
echo "== peak memory on the ${big_bytes}-byte configuration"
mem_header
peak "$big" "$big_bytes" 1.5 10240 "parse --format json" parse --format json
peak "$big" "$big_bytes" 1.5 10240 "validate" validate
peak "$big" "$big_bytes" 4 0 "parse (table)" parse
peak "$big" "$big_bytes" 4 0 "parse --layout" parse --layout
peak "$big" "$big_bytes" 4 0 "parse --format yaml" parse --format yaml
peak "$big" "$big_bytes" 4 0 "validate --all" validate --all
peak "$big" "$big_bytes" 4 0 "debug --ast --widgets" debug --ast --widgets
if "$dialsmith" inspect "$example" > /dev/null 2>&1; then
  peak "$big" "$big_bytes" 4 0 "inspect" inspect
fi
cp "$big" "$work/copy.lua"
if "$dialsmith" set "$work/copy.lua" config.font_size_0=15 > /dev/null 2>&1; then
  peak "$work/copy.lua" "$big_bytes" 4 0 "set (a copy)" set config.font_size_0=16
fi

echo
echo "== peak memory on one ${line_bytes}-byte decorator line"
mem_header
peak "$line" "$line_bytes" 20 0 "parse --format json" parse --format json
peak "$line" "$line_bytes" 20 0 "parse (table)" parse
peak "$line" "$line_bytes" 20 0 "validate --all" validate --all
peak "$line" "$line_bytes" 20 0 "debug --ast --widgets" debug --ast --widgets

# --- 3. Start-up latency -------------------------------------------------------
# A small file: what is measured is mostly the process itself (loading,
# command line, logging, registration of the widget kinds).
q_example=$(q "$example")
extra=()
for args in "parse $q_example" "validate --all $q_example" "widgets" "--version"; do
  if ! eval "$q_dialsmith $args" > /dev/null; then
    echo "bench-latency: dialsmith $args failed" >&2
    exit 1
  fi
done
if "$dialsmith" inspect "$example" > /dev/null 2>&1; then
  extra+=(-n inspect "$q_dialsmith inspect $q_example")
fi
echo
echo "== start-up on examples/wezterm.lua ($rounds rounds; millisecond runs are easily disturbed by other work)"
for ((round = 1; round <= rounds; round++)); do
  hyperfine -N --warmup 10 --runs 80 --export-csv "$work/startup.$round.csv" --style none \
    -n true /bin/true \
    -n luac "luac5.4 -p $q_example" \
    -n version "$q_dialsmith --version" \
    -n widgets "$q_dialsmith widgets" \
    -n parse "$q_dialsmith parse $q_example" \
    -n validate-all "$q_dialsmith validate --all $q_example" \
    "${extra[@]}" > /dev/null
done
awk -F, "$awk_stats"'
  END {
    base["version"] = "true"; base["widgets"] = "true"; base["parse"] = "luac"; base["validate-all"] = "luac"
    goal["version"] = 2; goal["widgets"] = 2; goal["parse"] = 1.5; goal["validate-all"] = 1.5
    printf "%-13s %10s %9s %9s %13s %s\n", "command", "median ms", "/ true", "/ luac", "rounds", "goal"
    for (i = 1; i <= names; i++) {
      name = order[i]
      summarise(name, "true"); t = med_time; by_true = med_ratio
      summarise(name, "luac"); by_luac = med_ratio
      spread = ""; verdict = ""
      if (name in goal) {
        summarise(name, base[name])
        spread = sprintf("%.2f-%.2fx", low, high)
        verdict = sprintf("<= %gx %s: %s", goal[name], base[name], med_ratio <= goal[name] ? "ok" : "MISSED")
      }
      printf "%-13s %10.3f %8.2fx %8.2fx %13s %s\n", name, t * 1000, by_true, by_luac, spread, verdict
    }
  }' "$work"/startup.*.csv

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
echo
echo "== set writing into a copy of the example (restored before each run)"
hyperfine -N --warmup 10 --min-runs 200 --prepare "cp $q_example $q_copy" --export-csv "$work/set.csv" --style none \
  "${write_runs[@]}" > /dev/null
awk -F, 'NR > 1 { median[$1] = $4 }
  END {
    printf "%-13s %10s %9s\n", "command", "median ms", "/ parse"
    printf "%-13s %10.2f %8.1fx\n", "set", median["set"] * 1000, median["set"] / median["parse"]
    printf "%-13s %10.2f\n", "parse", median["parse"] * 1000
    if ("luac" in median) printf "%-13s %10.2f\n", "luac -p", median["luac"] * 1000
  }' "$work/set.csv"

# --- 5. check: linear time up to the size limit -------------------------------
# The same block of assignments repeated: 16 MiB and just under 64 MiB (the
# limit for configuration files). Every block holds one setting name never
# seen before, so what the check does per new name is measured too.
check_file() {
  awk -v bytes="$1" 'BEGIN {
    printf "local wezterm = require '\''wezterm'\''\nlocal config = wezterm.config_builder()\n"
    n = 0
    for (i = 0; n < bytes; i++) {
      s = sprintf("config.font_size = 13\nconfig.font_szie = 13\nconfig.default_cursor_style = \"blinkingbar\"\n" \
        "config.initial_cols = 80.5\nconfig.max_fps = 300\nconfig.color_scheme = \"Tokyo Nigth\"\n" \
        "config.colors = {\n  foreground = \"#c0caf5cc\",\n  tab_bar = {\n    active_tab = {\n" \
        "      bg_color = \"#7aa2f7\",\n      intensity = \"bold\",\n    },\n  },\n}\n" \
        "config.window_decorations = \"TITLE | RESIZE\"\nconfig.keys = {\n" \
        "  { key = \"x\", mods = \"CTRL\", action = wezterm.action.Nope },\n}\nconfig.setting_%d = %d\n", i, i)
      printf "%s", s
      n += length(s)
    }
    printf "return config\n"
  }'
}
check_small="$work/check16.lua"
check_big="$work/check64.lua"
check_file $((16 * 1024 * 1024)) > "$check_small"
check_file $((64 * 1024 * 1024 - 64 * 1024)) > "$check_big"
small_bytes=$(wc -c < "$check_small")
check_bytes=$(wc -c < "$check_big")
# check ends with status 1 here (the files are full of mistakes); 2 or more
# is a failure. hyperfine is told to accept the 1 (-i), and its note about
# that is not shown.
for f in "$check_small" "$check_big"; do
  status=0
  "$dialsmith" check "$f" > /dev/null || status=$?
  if [[ $status -gt 1 ]]; then
    echo "bench-latency: dialsmith check failed on $f (status $status)" >&2
    exit 1
  fi
done
echo
echo "== check on ${small_bytes} and ${check_bytes} bytes: time per byte ($rounds rounds)"
for ((round = 1; round <= rounds; round++)); do
  hyperfine -N -i --warmup 0 --runs 3 --export-csv "$work/check.$round.csv" --style none \
    -n small "$q_dialsmith check $(q "$check_small")" \
    -n big "$q_dialsmith check $(q "$check_big")" \
    -n luac "luac5.4 -p $(q "$check_big")" > /dev/null 2> "$work/hyperfine.err" ||
    { cat "$work/hyperfine.err" >&2; exit 1; }
done
awk -F, -v small_bytes="$small_bytes" -v big_bytes="$check_bytes" "$awk_stats"'
  END {
    summarise("big", "small")
    per_byte = med_ratio * small_bytes / big_bytes
    big_time = med_time
    summarise("small", "small"); small_time = med_time
    summarise("luac", "luac"); luac_time = med_time
    printf "%-28s %10s %10s %s\n", "command", "median ms", "MB/s", ""
    printf "%-28s %10.1f %10.1f\n", "check (16 MiB)", small_time * 1000, small_bytes / small_time / 1e6
    printf "%-28s %10.1f %10.1f\n", "check (64 MiB)", big_time * 1000, big_bytes / big_time / 1e6
    printf "%-28s %10.1f %10.1f\n", "luac5.4 -p (64 MiB)", luac_time * 1000, big_bytes / luac_time / 1e6
    printf "time per byte, 64 MiB / 16 MiB: %.2fx (goal <= 1.25x): %s\n", per_byte, per_byte <= 1.25 ? "ok" : "MISSED"
  }' "$work"/check.*.csv
mem_header
peak "$check_big" "$check_bytes" 20 0 "check (64 MiB)" check
