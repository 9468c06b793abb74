#!/usr/bin/env bash
# Runs every libFuzzer target (the annotation language, the whole pipeline of
# the read-only commands, the edit engine, the server's routes) for a short, fixed time and fails
# if any of them finds a crash, a leak or a hang.
#
#   scripts/run-fuzzers.sh <fuzz-build-dir>     (e.g. build/fuzz/fuzz)
#
# Each target runs for $FUZZ_SECONDS seconds (default 20) on a copy of its
# seed corpus from fuzz/corpus/<target>/, so the repository is never changed,
# with inputs up to 64 KiB. FUZZ_RUNS=N runs each target for N executions
# instead (the long runs; FUZZ_SECONDS then only bounds the time). Long runs
# on a small machine can use the fuzz-fast preset's targets (build/fuzz-fast/
# fuzz: UndefinedBehaviorSanitizer without AddressSanitizer, about three times
# the executions per second); the test command uses the fuzz preset's.
# Inputs that make a target fail are kept under <fuzz-build-dir>/artifacts/.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 <fuzz-build-dir>" >&2
  exit 2
fi
build_dir=$1
seconds=${FUZZ_SECONDS:-20}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
targets=(fuzz_lexer fuzz_parse_decorator_line fuzz_parse_annotations fuzz_pipeline fuzz_edit fuzz_font_call fuzz_api)
if [[ -n ${FUZZ_TARGETS:-} ]]; then read -r -a targets <<<"$FUZZ_TARGETS"; fi
runs_flag=()
if [[ -n ${FUZZ_RUNS:-} ]]; then runs_flag=(-runs="$FUZZ_RUNS"); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for target in "${targets[@]}"; do
  exe="$build_dir/$target"
  if [[ ! -x $exe ]]; then
    echo "run-fuzzers: $exe is missing; build the fuzz preset first" >&2
    exit 1
  fi
  corpus="$work/$target"
  artifacts="$build_dir/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  cp -R "$root/fuzz/corpus/$target/." "$corpus/"

  log="$work/$target.log"
  echo "run-fuzzers: $target for ${seconds}s"
  if "$exe" -max_total_time="$seconds" "${runs_flag[@]}" -timeout=10 -max_len=65536 -print_final_stats=1 \
      -dict="$root/fuzz/decorator.dict" -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo '?')
    echo "run-fuzzers: $target passed ($runs runs)"
  else
    failed=1
    echo "run-fuzzers: $target FAILED; failing inputs are in $artifacts" >&2
    tail -n 60 "$log" >&2
  fi
done

exit "$failed"
