#!/usr/bin/env bash
# HDVX's all-area scan on QEMU's emulated PC against a bare loop that makes
# the same port accesses for the same READ VERIFY commands, both in one boot
# of the guest of the end-to-end tests (tests/e2e/qemu/harness.sh): the
# benchmark program (hdvx_bench_qemu_scan) drives the IDE disk at primary
# master through the ports, as hdvx does, after hdvx_bench_qemu_check (built
# beside it) has checked the bare loop's accesses. A benchmark, not a test.
#
#   run.sh --bench FILE [--cache DIR] [--work DIR] [--pairs N] [--disk-gib N]
#
# Prints the guest's figures; the last line reads "HDVX / bare loop ...".
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
pairs=5
disk_gib=16
args=()
work_given=0
while (($#)); do
    case "$1" in
    --pairs) pairs=$2; shift 2 ;;
    --disk-gib) disk_gib=$2; shift 2 ;;
    --work) work_given=1; args+=("$1"); shift ;;
    *) args+=("$1"); shift ;;
    esac
done
[[ "$pairs" =~ ^[1-9][0-9]*$ && "$disk_gib" =~ ^[1-9][0-9]*$ && "$disk_gib" -lt 128 ]] ||
    { echo "$(basename "$0"): --pairs and --disk-gib (under 128) take whole numbers" >&2; exit 2; }

# Without --work the guest's folder (its disk image among the rest) goes
# when the run ends.
if ((!work_given)); then
    scratch=$(mktemp -d /tmp/hdvx-qemu-bench.XXXXXX)
    trap 'rm -rf "$scratch"' EXIT
    args+=(--work "$scratch")
fi

# shellcheck source=../../tests/e2e/qemu/harness.sh
source "$here/../../tests/e2e/qemu/harness.sh"
programs=(bench)
parse_command_line "${args[@]}"
# The harness puts $hdvx at the guest's /bin/hdvx: here that is the benchmark.
# Its check of the bare loop's port accesses, built beside it, runs first.
hdvx=$bench
check=$(dirname "$bench")/hdvx_bench_qemu_check
[[ -x "$check" ]] || { echo "$(basename "$0"): no hdvx_bench_qemu_check beside $bench; the target hdvx_bench_qemu_scan builds both" >&2; exit 2; }
HDVX_EXTRA_FILES=("$here/guest_case.sh:/lib/hdvx-cases.sh" "$check:/bin/hdvx-bench-check")

case_scan() {
    local dir=$1
    truncate -s "${disk_gib}G" "$dir/disk0.img"
    run_automatic "$dir" 1800 bench "$pairs" "ide.0:0:KORVANE KD50080AT:KVBENCH001" || return 1
    [[ "$(marker "$dir" HDVX-EXIT)" == 0 ]] ||
        fail "the benchmark ended with status $(marker "$dir" HDVX-EXIT): $(section "$dir" HDVX-STDERR)" || return 1
    section "$dir" HDVX-STDOUT
}

run_main scan
