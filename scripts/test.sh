#!/usr/bin/env bash
# Builds HDVX twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test in both builds; then builds the fuzz targets with clang
# and runs each a short, fixed number of executions.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)
"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DHDVX_SANITIZE=ON
"$root/scripts/build.sh" "$root/build/fuzz" -DHDVX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14
status=0
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs" || status=1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" || status=1
"$root/fuzz/run.sh" "$root/build/fuzz" --jobs "$jobs" || status=1
exit $status
