#!/usr/bin/env bash
# HDVX against an ATA implementation nobody here wrote: QEMU's emulated PC
# with IDE disks whose model and serial strings are set per case, its IDE
# controller free of any kernel driver (the initramfs loads none), hdvx
# driving the ports directly (harness.sh).
#
#   run.sh --hdvx FILE --hdvx-record FILE [--cache DIR] [--work DIR] [--jobs N] [CASE...]
#
# The last line reads "N passed, N failed".
set -euo pipefail

# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"
programs=(hdvx hdvx-record)
parse_command_line "$@"
HDVX_EXTRA_FILES=("$hdvx_record:/bin/hdvx-record" "$qemu_dir/guest_cases.sh:/lib/hdvx-cases.sh")

# --- the cases ----------------------------------------------------------------

# "S" on a supported drive at primary master: A199, and with no record to
# save, exit 153. An automatic run that ends with any code but 246 prints
# nothing.
case_quick() {
    local dir=$1
    run_automatic "$dir" 240 auto S "ide.0:0:$KORVANE_NO_RECORD:KV00012347" || return 1
    expect_exit "$dir" "$EXIT_QUICK_A199" && expect_no_output "$dir"
}

# "S C": the COMPREHENSIVE TEST follows only a passed QUICK TEST, so the run
# ends as "S" does.
case_quick_comprehensive() {
    local dir=$1
    run_automatic "$dir" 240 auto S,C "ide.0:0:$KORVANE_NO_RECORD:KV00012347" || return 1
    expect_exit "$dir" "$EXIT_QUICK_A199" && expect_no_output "$dir"
}

# "S" on a drive whose family keeps its record in log 0xA0: the QUICK TEST
# fails as above, then SMART WRITE LOG cannot be issued: exit 152. The
# report says so (A198 after A199, the record not saved), the verdict line
# too, and hdvx-record on the same ports says the drive refuses to read the
# log (the suffix: model character 11 '5', serial digits 3 + 2 + 1 = 6).
case_quick_record() {
    local dir=$1
    run_automatic "$dir" 300 report-record S "ide.0:0:$KORVANE_LOG_A0:KV00054321" || return 1
    expect_exit "$dir" "$EXIT_RECORD_NOT_SAVED" && expect_no_output "$dir" &&
        expect_stderr "$dir" "drive 0  $KORVANE_LOG_A0  KV00054321  FAIL A19856  QUICK TEST: the test record" &&
        expect_valid_json "$dir" HDVX-REPORT report.schema.json report.json &&
        expect_json_text "$dir" report.json '"code": "A19956"' &&
        expect_json_text "$dir" report.json '"outcome": "failed"' &&
        expect_json_text "$dir" report.json '"kind": "legacy-ports"' &&
        expect_json_text "$dir" report.json '"pci_address": "0000:00:01.1"' || return 1
    [[ "$(marker "$dir" HDVX-RECORD-EXIT)" == 6 ]] ||
        fail "hdvx-record --ports: exit status $(marker "$dir" HDVX-RECORD-EXIT), expected 6" || return 1
    section "$dir" HDVX-RECORD-STDERR | grep -qF "the drive refused SMART READ LOG of log 0xA0" ||
        fail "hdvx-record does not say that the drive refused the log: $(section "$dir" HDVX-RECORD-STDERR)"
}

# QEMU's own model string is not a KORVANE drive: 241, no test.
case_other_supplier() {
    local dir=$1
    run_automatic "$dir" 120 auto S "ide.0:0::QM00001" || return 1
    expect_exit "$dir" "$EXIT_OTHER_SUPPLIER" && expect_no_output "$dir"
}

# Drives at primary slave and secondary master only: the automatic mode
# probes position 0 alone, whose IDENTIFY DEVICE is aborted: 240.
case_no_primary_master() {
    local dir=$1
    run_automatic "$dir" 120 auto S "ide.0:1:$KORVANE_NO_RECORD:KV00000001" "ide.1:0:$KORVANE_NO_RECORD:KV00000002" ||
        return 1
    expect_exit "$dir" "$EXIT_NO_DRIVE_0" && expect_no_output "$dir"
}

# No terminal and no argument: the interactive program's first wait for a
# key ends the run with status 125 and a message saying where it waited.
case_no_terminal() {
    local dir=$1
    run_automatic "$dir" 120 auto "" "ide.0:0:$KORVANE_NO_RECORD:KV00012347" || return 1
    expect_exit "$dir" 125 && expect_stderr "$dir" "the program waits for a key: "
}

# Without root the port access is refused: status 2 and a message, not a crash.
case_unprivileged() {
    local dir=$1
    run_automatic "$dir" 120 unprivileged S "ide.0:0:$KORVANE_NO_RECORD:KV00012347" || return 1
    expect_exit "$dir" 2 && expect_stderr "$dir" "must run as root"
}

# With ata_piix bound to the controller, hdvx refuses to touch its ports.
case_driver_bound() {
    local dir=$1
    run_automatic "$dir" 120 driver-bound S "ide.0:0:$KORVANE_NO_RECORD:KV00012347" || return 1
    section "$dir" HDVX-IOPORTS | grep -qE '^    01f0-01f7 : ata_piix$' ||
        fail "ata_piix did not take the primary channel (see $dir/console.txt)" || return 1
    expect_exit "$dir" 2 && expect_stderr "$dir" "the kernel driver ata_piix is bound to the ATA controller 0000:00:01.1"
}

# --- the interactive cases, through tmux (harness.sh) ----------------------------

# Four drives on one controller: the list shows the two KORVANE drives with
# model and serial, QEMU's drive as another supplier's, and the refined
# family's drive as "None" (its error-information command is aborted, so the
# survey counts the position empty). The QUICK TEST of drive 00 ends in the
# FAIL notice with A199 and the suffix: model character 11 '2', serial digits
# 3 + 4 + 7 = 14, second digit '4'.
case_interactive() {
    local dir=$1 status=0
    write_vm_script "$dir" interactive "" "ide.0:0:$KORVANE_NO_RECORD:KV00012347" \
        "ide.0:1:$KORVANE_REFINED:KV00099999" "ide.1:0::QM00003" "ide.1:1:$KORVANE_LOG_9E:KV00000555"
    boot_in_tmux "$dir" 300
    interactive_steps "$dir" || status=1
    end_tmux "$dir"
    if ((status == 0)); then
        expect_exit "$dir" 0 || status=1
    elif ! grep -q '^HDVX-BOOTED$' "$dir/console.txt"; then
        expect_booted "$dir" 120 || true
    fi
    return $status
}

interactive_steps() {
    local dir=$1
    wait_screen "D I S C L A I M E R" 120 "$dir/screen-1-disclaimer.txt" || return 1
    send_keys Space
    wait_screen "Agree" 20 "$dir/screen-2-disclaimer.txt" || return 1
    send_keys Enter
    local list="$dir/screen-3-configuration.txt"
    wait_screen "Drive 03:" 60 "$list" || return 1
    expect_screen_line "$list" "Drive 00: +$KORVANE_NO_RECORD +KV00012347 +N/A +N/A" "drive 00" &&
        expect_screen_line "$list" "Drive 01: None" "drive 01 (refined family)" &&
        expect_screen_line "$list" "Drive 02: HDD \(Other Supplier\)" "drive 02 (QEMU's model)" &&
        expect_screen_line "$list" "Drive 03: +$KORVANE_LOG_9E +KV00000555 +N/A +N/A" "drive 03" &&
        expect_screen_line "$list" "2 KORVANE HDD\(s\) and 1 HDD\(s\) \(Other Supplier\)" "count line" || return 1
    send_keys Enter
    expect_test_screen_during_wait "$dir/screen-4-quick-test.txt" || return 1
    local notice="$dir/screen-4-notice.txt"
    wait_screen "F A I L" 200 "$notice" || return 1
    expect_screen_line "$notice" "The drive did not pass the QUICK TEST\." "notice" &&
        expect_screen_line "$notice" "Error Code  : A19924" "notice code" || return 1
    send_keys Enter
    local after="$dir/screen-5-configuration.txt"
    wait_screen "FAIL     A1" 30 "$after" || return 1
    expect_screen_line "$after" "Drive 00: +$KORVANE_NO_RECORD +KV00012347 +FAIL     A19924" "drive 00 after the test" ||
        return 1
    send_keys Escape
    wait_screen "Are you sure you want to quit?" 20 "$dir/screen-6-quit.txt" || return 1
    send_keys Enter
    wait_screen "HDVX-EXIT=" 30 "$dir/screen-7-end.txt" || return 1
    expect_screen_line "$dir/screen-7-end.txt" "Thank you for using HDVX\." "closing message"
}

# A live system without locale files: the same drive twice. The disclaimer's
# double frame comes in the terminal's line-drawing set (SO, then l q k), and
# ESC ends the run with one note on standard error; then the QUICK TEST
# screen's progress bar shows its shade cells (a) and scale ticks (x) in
# that set.
case_interactive_no_locale() {
    local dir=$1 status=0
    write_vm_script "$dir" interactive-no-locale "" "ide.0:0:$KORVANE_NO_RECORD:KV00012347"
    boot_in_tmux "$dir" 240
    no_locale_steps "$dir" || status=1
    end_tmux "$dir"
    if ((status == 0)); then
        expect_tagged_exit "$dir" FIRST 0 &&
            [[ $(section "$dir" HDVX-FIRST-STDERR | grep -c "no UTF-8 locale is installed") == 1 ]] ||
            fail "the first run's standard error does not say once that no UTF-8 locale is installed:" \
                "$(section "$dir" HDVX-FIRST-STDERR)" || status=1
    elif ! grep -q '^HDVX-BOOTED$' "$dir/console.txt"; then
        expect_booted "$dir" 120 || true
    fi
    return $status
}

# tmux prints a cell of the line-drawing set as its letter, and with
# escapes shifts to the set (SO) first. The disclaimer's last line of text
# is drawn last, right before the program waits for its key. The second run
# takes the screen at once, so the first one's end shows on the serial log.
no_locale_steps() {
    local dir=$1
    local frame="$dir/screen-1-disclaimer.txt" bar="$dir/screen-2-quick-test.txt"
    wait_screen "from working properly." 120 "$frame" || return 1
    capture_screen "$frame.escapes" escapes
    grep -q $'\016' "$frame.escapes" || fail "no shift to the line-drawing set ($frame.escapes)" || return 1
    expect_screen_line "$frame" "lq{20,} D I S C L A I M E R q{20,}k" "the disclaimer's frame" || return 1
    send_keys Escape
    wait_console "HDVX-FIRST-EXIT=" 30 "$dir" || return 1
    wait_screen "from working properly." 60 "$dir/screen-2-disclaimer.txt" || return 1
    send_keys Space
    wait_screen "Agree" 20 "$dir/screen-2-agree.txt" || return 1
    send_keys Enter
    wait_screen "Drive 00:" 60 "$dir/screen-2-configuration.txt" || return 1
    send_keys Enter
    wait_screen "[o] Pre-SMART Check" 45 "$bar" || return 1
    expect_screen_line "$bar" "a{10}xa{9}xa{9}xa{9}xa{10}" "the progress bar's cells and ticks"
}

# --- running them ---------------------------------------------------------------

run_main quick_record interactive interactive_no_locale quick quick_comprehensive other_supplier no_primary_master no_terminal \
    unprivileged driver_bound
