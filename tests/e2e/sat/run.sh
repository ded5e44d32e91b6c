#!/usr/bin/env bash
# hdvx-sat against QEMU's IDE disks reached through the guest kernel's own
# SCSI/ATA translation (libata, ata_piix, sg): the same drives give the same
# outcome as through hdvx's direct ports, the devices take the drive
# positions in the order given, and a mounted disk is refused.
#
#   run.sh --hdvx FILE --hdvx-sat FILE --hdvx-record FILE [--cache DIR] [--work DIR] [--jobs N] [CASE...]
#
# Built on the QEMU harness of tests/e2e/qemu/. The last line reads
# "N passed, N failed".
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../qemu/harness.sh
source "$here/../qemu/harness.sh"
programs=(hdvx hdvx-sat hdvx-record)
parse_command_line "$@"
# The guest's SCSI generic driver, and for the mounted case the disk driver
# and a file system without further dependencies.
HDVX_EXTRA_MODULES=(drivers/scsi/sg drivers/scsi/sd_mod block/t10-pi lib/crc-t10dif crypto/crct10dif_common
    crypto/crct10dif_generic lib/crc64 lib/crc64-rocksoft crypto/crc64_rocksoft_generic fs/minix/minix)
HDVX_EXTRA_FILES=("$hdvx_sat:/bin/hdvx-sat" "$hdvx_record:/bin/hdvx-record" "$here/guest_cases.sh:/lib/hdvx-cases.sh")

expect_tagged_exit() {
    local dir=$1 tag=$2 want=$3 got
    got=$(marker "$dir" "HDVX-$tag-EXIT")
    [[ -n "$got" ]] || fail "run $tag never ended (see $dir/console.txt)" || return 1
    [[ "$got" == "$want" ]] || fail "run $tag: exit status $got, expected $want (see $dir/console.txt)" || return 1
    echo "run $tag: exit status $got as expected"
}

expect_tagged_stderr() {
    local dir=$1 tag=$2 text=$3
    section "$dir" "HDVX-$tag-STDERR" | grep -qF -- "$text" ||
        fail "run $tag: standard error does not say \"$text\": $(section "$dir" "HDVX-$tag-STDERR")"
}

# One drive set, once through hdvx's direct ports and once through
# hdvx-sat (the guest's case SAT_CASE, default sat), in two VMs at once:
# both must end with the outcome the direct-port test expects.
same_outcome() {
    local dir=$1 limit=$2 args=$3 want=$4 disk=$5 sat_case=${6:-sat} direct sat booted=0
    mkdir -p "$dir/direct" "$dir/sat"
    run_automatic "$dir/direct" "$limit" auto "$args" "$disk" >"$dir/direct/boot" &
    direct=$!
    run_automatic "$dir/sat" "$limit" "$sat_case" "/dev/sg0,--,$args" "$disk" >"$dir/sat/boot" &
    sat=$!
    wait "$direct" || { echo "direct ports:"; cat "$dir/direct/boot"; booted=1; }
    wait "$sat" || { echo "pass-through:"; cat "$dir/sat/boot"; booted=1; }
    ((booted == 0)) || return 1
    direct=$(marker "$dir/direct" HDVX-EXIT)
    sat=$(marker "$dir/sat" HDVX-EXIT)
    [[ -n "$direct" && -n "$sat" ]] || fail "a run never ended (direct '$direct', sat '$sat'; see $dir/*/console.txt)" ||
        return 1
    [[ "$direct" == "$sat" ]] || fail "direct ports gave $direct, pass-through gave $sat" || return 1
    echo "direct ports and pass-through: $sat"
    expect_exit "$dir/sat" "$want" && expect_no_output "$dir/sat" && expect_no_output "$dir/direct"
}

# --- the cases ----------------------------------------------------------------

# QEMU's own model string: another supplier's drive, 241, on both machines.
case_same_other_supplier() { same_outcome "$1" 120 S "$EXIT_OTHER_SUPPLIER" "ide.0:0::QM00001"; }

# A supported family without a test record: WRITE BUFFER aborted, the QUICK
# TEST fails in its buffer test, 153, on both machines.
case_same_quick() { same_outcome "$1" 240 S "$EXIT_QUICK_A199" "ide.0:0:$KORVANE_NO_RECORD:KV00012347"; }

# "S C" ends as "S" does: the COMPREHENSIVE TEST follows only a passed QUICK TEST.
case_same_quick_comprehensive() { same_outcome "$1" 240 S,C "$EXIT_QUICK_A199" "ide.0:0:$KORVANE_NO_RECORD:KV00012347"; }

# A family with its record in log 0xA0: the record cannot be saved, 152.
# Through pass-through the report says so and hdvx-record says that the drive
# refuses to read the log.
case_same_quick_record() {
    local dir=$1
    same_outcome "$dir" 300 S "$EXIT_RECORD_NOT_SAVED" "ide.0:0:$KORVANE_LOG_A0:KV00054321" sat-report || return 1
    expect_stderr "$dir/sat" "drive 0  $KORVANE_LOG_A0  KV00054321  FAIL A19856  QUICK TEST: the test record" &&
        expect_valid_json "$dir/sat" HDVX-REPORT report.schema.json report.json &&
        expect_json_text "$dir/sat" report.json '"kind": "pass-through"' &&
        expect_json_text "$dir/sat" report.json '"outcome": "failed"' &&
        expect_tagged_exit "$dir/sat" RECORD 6 &&
        expect_tagged_stderr "$dir/sat" RECORD "/dev/sg0 (KORVANE KD50120AX): the drive refused SMART READ LOG of log 0xA0"
}

# Two devices: the first one given is drive position 0, which automatic mode
# tests. sg0 is QEMU's primary master (a KORVANE drive, 153), sg1 its
# secondary master (QEMU's model, 241).
case_two_devices_in_order() {
    local dir=$1
    run_automatic "$dir" 240 sat-order "" "ide.0:0:$KORVANE_NO_RECORD:KV00012347" "ide.1:0::QM00002" || return 1
    expect_tagged_exit "$dir" SECOND-FIRST "$EXIT_OTHER_SUPPLIER" &&
        expect_tagged_exit "$dir" FIRST-SECOND "$EXIT_QUICK_A199"
}

# A disk with a mounted file system is refused through its sg node and its
# block device alike, with exit status 2 and the option that accepts the risk;
# with that option HDVX runs (QEMU's model: 241).
case_mounted_refused() {
    local dir=$1
    truncate -s 512M "$dir/disk0.img"
    mkfs.minix "$dir/disk0.img" >/dev/null || fail "cannot make a file system on the disk image: mkfs.minix (util-linux)" ||
        return 1
    run_automatic "$dir" 120 sat-mounted "" "ide.0:0::QM00001" || return 1
    ! grep -q '^HDVX-MOUNT-FAILED$' "$dir/console.txt" || fail "the guest could not mount /dev/sda" || return 1
    expect_tagged_exit "$dir" GENERIC 2 &&
        expect_tagged_stderr "$dir" GENERIC "/dev/sg0: in use by this system (/dev/sda on /mnt)" &&
        expect_tagged_stderr "$dir" GENERIC "--allow-writes-to-mounted-disk" &&
        expect_tagged_exit "$dir" DISK 2 &&
        expect_tagged_stderr "$dir" DISK "/dev/sda: in use by this system (/dev/sda on /mnt)" &&
        expect_tagged_exit "$dir" ALLOWED "$EXIT_OTHER_SUPPLIER"
}

# --- running them ---------------------------------------------------------------

run_main same_quick_record same_quick same_quick_comprehensive two_devices_in_order same_other_supplier \
    mounted_refused
