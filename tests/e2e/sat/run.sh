#!/usr/bin/env bash
# hdvx-sat against QEMU's disks reached through the guest kernel's own
# SCSI/ATA translation (libata with ata_piix or ahci, sg): the same drives
# give the same outcome on the PIIX3 IDE controller and on an ICH9 AHCI
# controller as through hdvx's direct ports, the devices take the drive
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
# The guest's AHCI and SCSI generic drivers, and for the mounted case the disk driver
# and a file system without further dependencies.
HDVX_EXTRA_MODULES=("${AHCI_MODULES[@]}" drivers/scsi/sg drivers/scsi/sd_mod block/t10-pi lib/crc-t10dif crypto/crct10dif_common
    crypto/crct10dif_generic lib/crc64 lib/crc64-rocksoft crypto/crc64_rocksoft_generic fs/minix/minix)
HDVX_EXTRA_FILES=("$hdvx_sat:/bin/hdvx-sat" "$hdvx_record:/bin/hdvx-record" "$here/guest_cases.sh:/lib/hdvx-cases.sh")

# One drive, once through hdvx's direct ports, once through hdvx-sat on the
# PIIX3 IDE controller and once through hdvx-sat on an AHCI controller (the
# guest's case SAT_CASE, default sat), in three VMs at once: all must end
# with the outcome the direct-port test expects. The disk is given as at the
# PIIX3 controller; on AHCI it sits at port 0.
same_outcome() {
    local dir=$1 limit=$2 args=$3 want=$4 disk=$5 sat_case=${6:-sat} run pid status=0
    local -A disks=([direct]=$disk [sat]=$disk [ahci]="ahci:0:${disk#*:*:}")
    local -A cases=([direct]=auto [sat]=$sat_case [ahci]=$sat_case)
    local -A arguments=([direct]=$args [sat]="/dev/sg0,--,$args" [ahci]="/dev/sg0,--,$args")
    local -A pids=()
    for run in direct sat ahci; do
        mkdir -p "$dir/$run"
        run_automatic "$dir/$run" "$limit" "${cases[$run]}" "${arguments[$run]}" "${disks[$run]}" >"$dir/$run/boot" &
        pids[$run]=$!
    done
    for run in direct sat ahci; do
        wait "${pids[$run]}" || { echo "$run:"; cat "$dir/$run/boot"; status=1; }
    done
    ((status == 0)) || return 1
    for run in direct sat ahci; do
        [[ -n "$(marker "$dir/$run" HDVX-EXIT)" ]] || fail "run $run never ended (see $dir/$run/console.txt)" || return 1
    done
    echo "direct ports: $(marker "$dir/direct" HDVX-EXIT), pass-through on PIIX3: $(marker "$dir/sat" HDVX-EXIT)," \
        "pass-through on AHCI: $(marker "$dir/ahci" HDVX-EXIT)"
    for run in direct sat ahci; do
        expect_exit "$dir/$run" "$want" && expect_no_output "$dir/$run" || return 1
    done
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
# tests. sg0 is the first disk (a KORVANE drive, 153), sg1 the second
# (QEMU's model, 241). On the PIIX3 controller they are the primary and the
# secondary master, on AHCI ports 0 and 1.
two_devices_in_order() {
    local dir=$1 first=$2 second=$3
    run_automatic "$dir" 240 sat-order "" "$first:$KORVANE_NO_RECORD:KV00012347" "$second::QM00002" || return 1
    expect_tagged_exit "$dir" SECOND-FIRST "$EXIT_OTHER_SUPPLIER" &&
        expect_tagged_exit "$dir" FIRST-SECOND "$EXIT_QUICK_A199"
}
case_two_devices_in_order() { two_devices_in_order "$1" ide.0:0 ide.1:0; }
case_two_devices_in_order_ahci() { two_devices_in_order "$1" ahci:0 ahci:1; }

# A disk with a mounted file system is refused through its sg node and its
# block device alike, with exit status 2 and the option that accepts the risk;
# with that option HDVX runs (QEMU's model: 241). On either controller.
mounted_refused() {
    local dir=$1 place=$2
    truncate -s 512M "$dir/disk0.img"
    mkfs.minix "$dir/disk0.img" >/dev/null || fail "cannot make a file system on the disk image: mkfs.minix (util-linux)" ||
        return 1
    run_automatic "$dir" 120 sat-mounted "" "$place::QM00001" || return 1
    ! grep -q '^HDVX-MOUNT-FAILED$' "$dir/console.txt" || fail "the guest could not mount /dev/sda" || return 1
    expect_tagged_exit "$dir" GENERIC 2 &&
        expect_tagged_stderr "$dir" GENERIC "/dev/sg0: in use by this system (/dev/sda on /mnt)" &&
        expect_tagged_stderr "$dir" GENERIC "--allow-writes-to-mounted-disk" &&
        expect_tagged_exit "$dir" DISK 2 &&
        expect_tagged_stderr "$dir" DISK "/dev/sda: in use by this system (/dev/sda on /mnt)" &&
        expect_tagged_exit "$dir" ALLOWED "$EXIT_OTHER_SUPPLIER"
}
case_mounted_refused() { mounted_refused "$1" ide.0:0; }
case_mounted_refused_ahci() { mounted_refused "$1" ahci:0; }

# --each over four disks, two on the PIIX3 channels and two on the AHCI
# controller, named by a by-id link, a by-path link, the disk and its sg
# node: each ends as its run alone does, and is named by its by-id link.
# --all finds the same four and skips the fifth, mounted, with the reason;
# SIGTERM stops it and leaves no child running. One boot for all of it.
case_shelf() {
    local dir=$1
    truncate -s 512M "$dir/disk4.img"
    mkfs.minix "$dir/disk4.img" >/dev/null || fail "cannot make a file system on the disk image: mkfs.minix (util-linux)" ||
        return 1
    run_automatic "$dir" 420 sat-shelf "" "ide.0:0:$KORVANE_NO_RECORD:KV00012347" "ide.1:0::QM00002" \
        "ahci:0:$KORVANE_NO_RECORD:KV00054321" "ahci:1:OTHER DISK:QM0000A1" "ide.0:1:MOUNTED DISK:QM00003" || return 1
    ! grep -q '^HDVX-MOUNT-FAILED$' "$dir/console.txt" || fail "the guest could not mount the fifth disk" || return 1
    section "$dir" HDVX-EACH-REPORT >"$dir/each.json"
    section "$dir" HDVX-ALL-REPORT >"$dir/all.json"
    python3 "$here/check_shelf.py" "$dir" "$here/../../../docs" \
        "KV00012347=$(marker "$dir" HDVX-SINGLE-KV00012347)" "QM00002=$(marker "$dir" HDVX-SINGLE-QM00002)" \
        "KV00054321=$(marker "$dir" HDVX-SINGLE-KV00054321)" "QM0000A1=$(marker "$dir" HDVX-SINGLE-QM0000A1)" \
        "each=$(marker "$dir" HDVX-EACH-EXIT)" "all=$(marker "$dir" HDVX-ALL-EXIT)" \
        "left=$(marker "$dir" HDVX-LEFT-RUNNING)" "mounted=$(marker "$dir" HDVX-DISK-QM00003)"
}

# The interactive program over AHCI: the list shows the drive at position
# 00 with its model and serial, and after ENTER the QUICK TEST screen is on
# the terminal while the drive's commands wait. The run is not taken to
# its end (the direct-port interactive case does that).
case_interactive_ahci() {
    local dir=$1 status=0
    local list="$dir/screen-2-configuration.txt"
    write_vm_script "$dir" sat-interactive "" "ahci:0:$KORVANE_NO_RECORD:KV00012347"
    boot_in_tmux "$dir" 240
    {
        wait_screen "from working properly." 120 "$dir/screen-1-disclaimer.txt" &&
            send_keys Space &&
            wait_screen "Agree" 20 "$dir/screen-1-agree.txt" &&
            send_keys Enter &&
            wait_screen "Drive 03:" 60 "$list" &&
            expect_screen_line "$list" "Drive 00: +$KORVANE_NO_RECORD +KV00012347 +N/A +N/A" "drive 00 over AHCI" &&
            expect_screen_line "$list" "Drive 01: None" "drive 01" &&
            send_keys Enter &&
            expect_test_screen_during_wait "$dir/screen-3-quick-test.txt"
    } || status=1
    end_tmux "$dir"
    ((status == 0)) || grep -q '^HDVX-BOOTED$' "$dir/console.txt" || expect_booted "$dir" 120 || true
    return $status
}

# --- running them ---------------------------------------------------------------

run_main shelf same_quick_record same_quick same_quick_comprehensive interactive_ahci two_devices_in_order \
    two_devices_in_order_ahci same_other_supplier mounted_refused mounted_refused_ahci
