#!/usr/bin/env bash
# run.sh BUILD_DIR [--runs N] [--jobs N] [TARGET...]: runs the fuzz targets
# built in BUILD_DIR (configured with clang and -DHDVX_FUZZ=ON) from their
# seed corpus in fuzz/corpus, each for N executions (default 5000) with a
# fixed seed, N targets at a time (default 1). New inputs go to a temporary
# folder that is removed afterwards; an input that fails is kept in
# BUILD_DIR/fuzz-findings. Exit status 1 when any target failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1"); shift
runs=5000
jobs=1
targets=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ((${#targets[@]} == 0)); then
  for exe in "$build"/fuzz/*_fuzzer; do targets+=("$(basename "$exe" _fuzzer)"); done
fi
findings="$build/fuzz-findings"
mkdir -p "$findings"

run_one() {
  local name=$1 work status
  work=$(mktemp -d "${TMPDIR:-/tmp}/hdvx-fuzz-$name.XXXXXX")
  status=0
  "$build/fuzz/${name}_fuzzer" -runs="$runs" -seed=1 -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" "$work" "$here/corpus/$name" >"$work.log" 2>&1 || status=$?
  local executed rate pace=""
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work.log")
  if ((${rate:-0} > 0)); then pace=" ($rate a second)"; fi
  if ((status == 0)); then
    echo "fuzz $name: ${executed:-?} executions$pace, no finding"
  else
    echo "fuzz $name: FAILED (status $status), input kept in $findings; log:"
    tail -n 40 "$work.log"
  fi
  rm -rf "$work" "$work.log"
  return $status
}
export -f run_one
export build runs here findings
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
