#!/usr/bin/env bash
# test.sh [--no-qemu] [--no-fuzz]: builds HDVX twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both
# builds, then builds the fuzz targets (clang) and runs each a short, fixed
# number of executions. The tests on QEMU's emulated PC are left out with
# --no-qemu, or with HDVX_QEMU_E2E=OFF in the environment; the fuzz targets
# with --no-fuzz, or HDVX_FUZZ_TESTS=OFF. The last line sums it all up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

qemu=${HDVX_QEMU_E2E:-ON}
fuzz=${HDVX_FUZZ_TESTS:-ON}
for argument in "$@"; do
  case $argument in
    --no-qemu) qemu=OFF ;;
    --no-fuzz) fuzz=OFF ;;
    *) echo "test.sh: unknown argument $argument (use --no-qemu, --no-fuzz)" >&2; exit 2 ;;
  esac
done
case $qemu in
  ON|OFF) ;;
  *) echo "test.sh: HDVX_QEMU_E2E must be ON or OFF, not $qemu" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh"
jobs=$(nproc)

# One build and its tests; prints "NAME: PASSED of TOTAL tests passed" or why
# there are none, into the file named by $3, and fails when anything did.
build_and_test() {
  local name=$1 dir=$2 result=$3
  shift 3
  if ! "$root/scripts/build.sh" "$dir" -DHDVX_QEMU_E2E="$qemu" "$@"; then
    echo "$name: build failed" >"$result"
    return 1
  fi
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$dir/ctest.log" || status=1
  local counts
  counts=$(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$dir/ctest.log" | tail -1)
  if [ -z "$counts" ]; then
    echo "$name: no test ran" >"$result"
    return 1
  fi
  local failed=${counts% *} total=${counts#* }
  local names
  names=$(failed_tests "$dir/ctest.log" | paste -sd ' ')
  echo "$name: $((total - failed)) of $total tests passed${names:+ (failed: $names)}" >"$result"
  failure_tails "$name" "$dir" >>"$results.tails"
  return $status
}

# The names of the tests that ctest's log lists as failed, one a line.
failed_tests() {
  sed -n '/^The following tests FAILED:/,/^$/s/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$1"
}

# The last lines each failed test printed, from ctest's own record of the
# run: the run's end shows why a test failed however long the log above it.
failure_tails() {
  local name=$1 dir=$2 test
  while IFS= read -r test; do
    [ -n "$test" ] || continue
    echo "--- $name: $test, its last lines:"
    awk -v test="$test" '
      $0 ~ "^[0-9]+/[0-9]+ Test: " { current = substr($0, index($0, "Test: ") + 6) }
      current == test && /^Output:$/ { keep = 1; next }
      /^<end of output>$/ { keep = 0 }
      keep
    ' "$dir/Testing/Temporary/LastTest.log" | tail -n 40
  done < <(failed_tests "$dir/ctest.log")
}

# The fuzz targets and a short run of each; prints "fuzz targets: N of N
# without a finding" or why not into the file named by $1.
build_and_fuzz() {
  local result=$1 dir="$root/build/fuzz" output status=0
  if ! "$root/scripts/build.sh" "$dir" -DHDVX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14; then
    echo "fuzz targets: build failed" >"$result"
    return 1
  fi
  output=$("$root/fuzz/run.sh" "$dir" --jobs "$jobs") || status=1
  echo "$output"
  echo "fuzz targets: $(grep -c 'no finding' <<<"$output") of $(grep -c '^fuzz ' <<<"$output") without a finding" \
    >"$result"
  return $status
}

status=0
results=$(mktemp)
trap 'rm -f "$results" "$results".*' EXIT
: >"$results.tails"
build_and_test "plain build" "$root/build/test" "$results.plain" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test "sanitizer build" "$root/build/asan" "$results.asan" \
  -DCMAKE_BUILD_TYPE=Debug -DHDVX_SANITIZE=ON || status=1

if [ "$fuzz" = ON ]; then
  build_and_fuzz "$results.fuzz" || status=1
else
  echo "fuzz targets left out" >"$results.fuzz"
fi

cat "$results.tails"
verdict=$([ $status -eq 0 ] && echo PASS || echo FAIL)
qemu_note=$([ "$qemu" = OFF ] && echo "; QEMU tests left out" || echo "")
echo "test.sh: $verdict: $(cat "$results.plain"); $(cat "$results.asan")$qemu_note; $(cat "$results.fuzz")"
exit $status
