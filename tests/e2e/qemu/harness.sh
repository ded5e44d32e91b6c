# shellcheck shell=bash
# The QEMU harness that the end-to-end runs source (tests/e2e/qemu/run.sh,
# tests/e2e/sat/run.sh): QEMU's emulated PC (i440FX with the PIIX3 IDE
# controller at 00:01.1, class 0x010180, legacy ports) with IDE disks, or
# disks on an added ICH9 AHCI controller, whose model and serial strings are
# set per case; Debian's kernel, fetched with
# apt-get download and unpacked (never installed), kept in the cache folder;
# an initramfs with busybox, the static hdvx, the kernel modules the run asks
# for and a small init; exit status and screen read back over the serial
# console.
#
# A run sets `programs` (the executables its command line names, e.g.
# (hdvx hdvx-sat)) and calls parse_command_line "$@"; it may then set
# HDVX_EXTRA_MODULES (paths under the kernel's module tree, without .ko,
# beside the ATA driver's) and HDVX_EXTRA_FILES (SRC:DEST copied into the
# initramfs), defines its case_NAME functions and calls run_main with all its
# cases in starting order (the longest first).

qemu_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$qemu_dir/../../.." && pwd)
cache="$root/build/qemu-cache"
# shellcheck source=../../../scripts/debian.sh
source "$root/scripts/debian.sh"
work=""
# Cases at once: each boots one to three VMs under TCG, and the three QEMU
# suites run side by side, so a small machine runs its cases one by one
# rather than starve every VM past its boot limit.
max_jobs=$(( $(nproc) / 2 ))
((max_jobs < 1)) && max_jobs=1
((max_jobs > 4)) && max_jobs=4
selected=()
HDVX_EXTRA_MODULES=()
HDVX_EXTRA_FILES=()

# The ATA driver for the case that binds it, in loading order.
readonly ATA_MODULES=(drivers/scsi/scsi_common drivers/scsi/scsi_mod drivers/ata/libata drivers/ata/ata_piix)
# The AHCI driver (after ATA_MODULES), for a run that adds it to
# HDVX_EXTRA_MODULES.
readonly AHCI_MODULES=(drivers/ata/libahci drivers/ata/ahci)

log() { printf '%s\n' "$*" >&2; }

usage() {
    local option options=""
    for option in "${programs[@]}"; do options+="--$option FILE "; done
    echo "usage: $(basename "$0") ${options}[--cache DIR] [--work DIR] [--jobs N] [CASE...]" >&2
    exit 2
}

# Each name in programs is an option --NAME FILE that sets the variable of
# that name (hdvx-sat: hdvx_sat) to the executable's absolute path.
parse_command_line() {
    local name var
    while (($#)); do
        case "$1" in
        --cache) cache=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --jobs) max_jobs=$2; shift 2 ;;
        -h|--help) usage ;;
        --*)
            name=${1#--}
            [[ " ${programs[*]} " == *" $name "* ]] || { echo "$(basename "$0"): unknown option $1" >&2; usage; }
            var=${name//-/_}
            printf -v "$var" '%s' "${2:-}"
            shift 2
            ;;
        -*) echo "$(basename "$0"): unknown option $1" >&2; usage ;;
        *) selected+=("$1"); shift ;;
        esac
    done
    for name in "${programs[@]}"; do
        var=${name//-/_}
        [[ -n "${!var:-}" && -x "${!var}" ]] ||
            { echo "$(basename "$0"): --$name must name the built $name executable" >&2; exit 2; }
        printf -v "$var" '%s' "$(realpath "${!var}")"
    done
    work=${work:-$(mktemp -d /tmp/hdvx-qemu-e2e.XXXXXX)}
    mkdir -p "$cache" "$work"
    work=$(realpath "$work")
    cache=$(realpath "$cache")
}

# --- what the test needs on the host -----------------------------------------

ensure_packages() { install_packages "$cache" qemu-system-x86 busybox-static cpio tmux xz-utils; }

# The image of Debian's current kernel package and the given modules (paths
# under the module tree, without .ko), each as modules/NAME.ko, decompressed.
# The package stays in the folder, so that a run asking for other modules
# unpacks them without a download. Prints the folder.
fetch_kernel() { with_kernel_lock "$cache" unpack_kernel "$@"; }

unpack_kernel() (
    dir=$(kernel_package_dir "$cache") || exit 1
    missing=()
    [[ -f "$dir/vmlinuz" ]] || missing+=('*/boot/vmlinuz-*')
    for module in "$@"; do
        [[ -f "$dir/modules/$(basename "$module").ko" ]] || missing+=("*/lib/modules/*/kernel/$module.ko*")
    done
    if ((${#missing[@]} == 0)); then echo "$dir"; exit 0; fi
    mkdir -p "$dir/modules"
    tmp=$(mktemp -d "$cache/unpack.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
    # Files reach the folder by renaming, complete: a run killed half-way
    # leaves nothing that a later run would take as good.
    kernel_extract "$dir" "$tmp" "${missing[@]}" || exit 1
    while IFS= read -r file; do
        target="$dir/modules/$(basename "$file")"
        [[ "$file" == */boot/vmlinuz-* ]] && target="$dir/vmlinuz"
        mv "$file" "$target" || exit 1
    done < <(find "$tmp" -type f \( -path '*/boot/vmlinuz-*' -o -name '*.ko' \))
    echo "$dir"
)

# busybox, hdvx, the init, the modules, the extra files (SRC:DEST), the
# C.UTF-8 locale (without it a static ncursesw program shows no box-drawing
# glyphs) and the host's terminfo.
build_initramfs() (
    set -e
    kernel_dir=$1 stage="$work/initramfs"
    rm -rf "$stage"
    mkdir -p "$stage"/{bin,etc,proc,sys,dev,tmp,lib/modules,usr/lib/locale}
    cp /bin/busybox "$stage/bin/busybox"
    cp "$hdvx" "$stage/bin/hdvx"
    cp "$qemu_dir/guest_init.sh" "$stage/init"
    chmod 755 "$stage/init"
    for module in "${ATA_MODULES[@]}" "${HDVX_EXTRA_MODULES[@]}"; do
        cp "$kernel_dir/modules/$(basename "$module").ko" "$stage/lib/modules/"
    done
    for file in "${HDVX_EXTRA_FILES[@]}"; do
        mkdir -p "$stage/$(dirname "${file#*:}")"
        cp "${file%%:*}" "$stage/${file#*:}"
    done
    cp -r /usr/lib/locale/C.utf8 "$stage/usr/lib/locale/"
    cp -r /lib/terminfo "$stage/lib/"
    (cd "$stage" && find . | cpio -o -H newc --quiet) | gzip -1 >"$work/initramfs.gz"
    echo "$work/initramfs.gz"
)

# --- disks --------------------------------------------------------------------

# Each function appends to the caller's array named by ARGS (its locals begin
# with an underscore, so that they hide no caller's name).

# append_disk_args ARGS ID IMAGE BUS MODEL SERIAL [PROPERTY...]: the -drive
# and -device arguments of one raw disk image. ID names the drive, BUS is
# ide-hd's bus property (and unit); an empty MODEL keeps QEMU's own ("QEMU
# HARDDISK"); the rest are further ide-hd properties (bootindex=1).
append_disk_args() {
    local -n _disk_args=$1
    local _device="ide-hd,drive=$2,$4,serial=$6" _property
    [[ -z "$5" ]] || _device+=",model=$5"
    for _property in "${@:7}"; do _device+=",$_property"; done
    _disk_args+=(-drive "if=none,id=$2,file=$3,format=raw" -device "$_device")
}

# attach_ide_disk ARGS ID IMAGE CHANNEL UNIT [MODEL [SERIAL [PROPERTY...]]]:
# the disk at unit 0 (master) or 1 (slave) of channel 0 or 1 of the
# machine's own PIIX3 IDE controller.
attach_ide_disk() {
    append_disk_args "$1" "$2" "$3" "bus=ide.$4,unit=$5" "${6:-}" "${7:-QM0000$4$5}" "${@:8}"
}

# attach_ahci_disk ARGS ID IMAGE PORT [MODEL [SERIAL [PROPERTY...]]]: the disk
# at port 0-5 of an ICH9 AHCI controller (PCI class 0x010601), the SATA host
# of nearly every PC since 2008. The controller, id "ahci", comes with the
# first disk attached to it; the guest's drivers are libahci and ahci
# (AHCI_MODULES).
attach_ahci_disk() {
    local -n _ahci_args=$1
    [[ " ${_ahci_args[*]} " == *" ich9-ahci,id=ahci "* ]] || _ahci_args+=(-device ich9-ahci,id=ahci)
    append_disk_args "$1" "$2" "$3" "bus=ahci.$4" "${5:-}" "${6:-QM0000A$4}" "${@:7}"
}

# --- one VM -------------------------------------------------------------------

# Writes DIR/qemu.sh, which boots the guest with the given case and disks.
# A disk is BUS:UNIT:MODEL:SERIAL: BUS ide.0 or ide.1 with UNIT 0 or 1 on
# the PIIX3 controller, or ahci with UNIT the port (attach_ahci_disk). An
# empty MODEL keeps QEMU's own. Each disk is a raw image file DIR/diskN.img,
# sparse unless the case has prepared it.
# no_timer_check: on a loaded host, emulated time runs so unevenly that the
# kernel's IO-APIC timer check fails and it panics before the case starts.
write_vm_script() {
    local dir=$1 case_name=$2 args=$3; shift 3
    local n=0 disk bus unit model serial
    local -a cmd=(qemu-system-x86_64 -M pc -accel tcg -m 256 -nodefaults -no-reboot -display none
        -chardev "stdio,id=console,signal=off,logfile=$dir/serial.log" -serial chardev:console
        -kernel "$KERNEL" -initrd "$INITRAMFS"
        -append "console=ttyS0 quiet panic=-1 no_timer_check hdvx_case=$case_name hdvx_args=$args")
    for disk in "$@"; do
        IFS=: read -r bus unit model serial <<<"$disk"
        [[ -f "$dir/disk$n.img" ]] || truncate -s 512M "$dir/disk$n.img"
        if [[ "$bus" == ahci ]]; then
            attach_ahci_disk cmd "disk$n" "$dir/disk$n.img" "$unit" "$model" "$serial"
        else
            attach_ide_disk cmd "disk$n" "$dir/disk$n.img" "${bus#ide.}" "$unit" "$model" "$serial"
        fi
        n=$((n + 1))
    done
    {
        echo "#!/usr/bin/env bash"
        printf '%q ' exec "${cmd[@]}"
        echo
    } >"$dir/qemu.sh"
    chmod +x "$dir/qemu.sh"
}

# Boots the guest without a terminal and waits for it to power off.
boot_headless() {
    local dir=$1 limit=$2
    : >"$dir/serial.log"
    timeout -k 5 "$limit" "$dir/qemu.sh" </dev/null >/dev/null 2>"$dir/qemu.err" || true
    tr -d '\r' <"$dir/serial.log" >"$dir/console.txt"
}

fail() { echo "FAIL: $*"; return 1; }

expect_booted() {
    local dir=$1 limit=$2
    grep -q '^HDVX-BOOTED$' "$dir/console.txt" && return 0
    echo "FAIL: the VM did not boot: no boot marker on its serial console (time limit $limit s)."
    echo "  QEMU: $(tr '\n' ' ' <"$dir/qemu.err" 2>/dev/null)"
    echo "  last console lines:"
    tail -n 15 "$dir/console.txt" | sed 's/^/    /'
    return 1
}

marker() { sed -n "s/^$2=//p" "$1/console.txt" | tail -n 1; }
section() { sed -n "/^$2-BEGIN\$/,/^$2-END\$/{/^$2-\(BEGIN\|END\)\$/d;p}" "$1/console.txt"; }

expect_exit() {
    local dir=$1 want=$2 got
    got=$(marker "$dir" HDVX-EXIT)
    [[ -n "$got" ]] || fail "hdvx never ended: no exit marker (see $dir/console.txt)" || return 1
    [[ "$got" == "$want" ]] || fail "exit status $got, expected $want (see $dir/console.txt)" || return 1
    echo "exit status $got as expected"
}

# HDVX prints nothing in automatic mode; the launcher's verdict lines
# ("drive N  ...") are all that standard error may hold.
expect_no_output() {
    local dir=$1 other
    [[ -z "$(section "$dir" HDVX-STDOUT)" ]] || fail "standard output not empty: $(section "$dir" HDVX-STDOUT)" || return 1
    other=$(section "$dir" HDVX-STDERR | grep -v '^drive [0-9]' || true)
    [[ -z "$other" ]] || fail "standard error holds more than verdict lines: $other" || return 1
}

# The section NAME of the console (a JSON document the guest printed) is
# valid against docs/SCHEMA; it is kept as DIR/FILE.
expect_valid_json() {
    local dir=$1 name=$2 schema=$3 file=$4 findings
    section "$dir" "$name" >"$dir/$file"
    [[ -s "$dir/$file" ]] || fail "the guest printed no $name (see $dir/console.txt)" || return 1
    findings=$(python3 "$root/tests/support/validate_json.py" "$root/docs/$schema" "$dir/$file" 2>&1) ||
        fail "$dir/$file is not valid against docs/$schema: $findings" || return 1
    echo "$file valid against docs/$schema"
}

# The JSON file holds the text (a field as the report writes it).
expect_json_text() {
    local dir=$1 file=$2 text=$3
    grep -qF -- "$text" "$dir/$file" || fail "$dir/$file does not hold $text"
}

expect_stderr() {
    local dir=$1 text=$2
    section "$dir" HDVX-STDERR | grep -qF -- "$text" ||
        fail "standard error does not say \"$text\": $(section "$dir" HDVX-STDERR)"
}

# A run's markers carry a tag when one boot runs the program more than once.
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

run_automatic() {
    local dir=$1 limit=$2 case_name=$3 args=$4; shift 4
    write_vm_script "$dir" "$case_name" "$args" "$@"
    boot_headless "$dir" "$limit"
    expect_booted "$dir" "$limit"
}

# --- interactive runs, through tmux ---------------------------------------------

tmux_cmd() { env -u TMUX tmux -L "$TMUX_SOCKET" "$@"; }

# Boots DIR/qemu.sh (at most LIMIT seconds) in the 80 x 25 pane of session
# e2e on a tmux server of the calling case's own (TMUX_SOCKET), TERM screen:
# the guest's serial console is the pane.
boot_in_tmux() {
    local dir=$1 limit=$2
    TMUX_SOCKET="hdvx-e2e-$BASHPID"
    printf 'set -g status off\nset -g default-terminal screen\n' >"$dir/tmux.conf"
    tmux_cmd -f "$dir/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
        "timeout --foreground -k 5 $limit $dir/qemu.sh 2>$dir/qemu.err; sleep 600"
}

# Ends the tmux server and keeps the serial console in DIR/console.txt.
end_tmux() {
    local dir=$1
    tmux_cmd kill-server 2>/dev/null || true
    tr -d '\r' <"$dir/serial.log" >"$dir/console.txt"
}

# The pane's text; with "escapes", its attributes and character-set shifts
# too (tmux marks the line-drawing set with SO and SI). A case that reads the
# screen elsewhere (the image test: VGA text memory) sets SCREEN_CAPTURE to a
# command that writes the screen's text into the file it is given.
capture_screen() {
    local file=$1 escapes=${2:-}
    if [[ -n "${SCREEN_CAPTURE:-}" ]]; then
        "$SCREEN_CAPTURE" "$file"
        return
    fi
    tmux_cmd capture-pane -p ${escapes:+-e} -t e2e >"$file" 2>/dev/null || true
}

# Waits until the guest's screen shows the text; keeps the screen in FILE
# (with "escapes", as capture_screen keeps it).
wait_screen() {
    local text=$1 limit=$2 file=$3 escapes=${4:-} waited=0
    while ((waited < limit * 2)); do
        capture_screen "$file" "$escapes"
        if grep -qF -- "$text" "$file"; then
            sleep 1
            capture_screen "$file" "$escapes"
            return 0
        fi
        sleep 0.5
        waited=$((waited + 1))
    done
    echo "FAIL: the screen never showed \"$text\" within $limit s; last screen ($file):"
    sed 's/^/    | /' "$file"
    return 1
}

# Waits until the serial log of the VM in DIR has a line that begins with
# the text.
wait_console() {
    local text=$1 limit=$2 dir=$3 waited=0
    while ((waited < limit * 2)); do
        tr -d '\r' <"$dir/serial.log" | grep -q -- "^$text" && return 0
        sleep 0.5
        waited=$((waited + 1))
    done
    echo "FAIL: the serial console never showed \"$text\" within $limit s (see $dir/serial.log)"
    return 1
}

expect_screen_line() {
    local file=$1 pattern=$2 what=$3
    grep -qE -- "$pattern" "$file" && return 0
    echo "FAIL: $what: no line matches /$pattern/ in $file:"
    sed 's/^/    | /' "$file"
    return 1
}

send_keys() { tmux_cmd send-keys -t e2e "$@"; sleep 0.3; }

# After ENTER on a drive whose WRITE BUFFER QEMU aborts: the QUICK TEST
# screen with its first item marked done is on the terminal while HDVX waits
# out the next command's 60-second limit in a port loop, polling no key.
expect_test_screen_during_wait() {
    local file=$1
    wait_screen "[o] Pre-SMART Check" 45 "$file" || return 1
    expect_screen_line "$file" "QUICK TEST" "the test screen's title" &&
        expect_screen_line "$file" "\[ \] Media Scan for Outer Area" "the scan not yet begun" || return 1
    ! grep -qF "F A I L" "$file" || fail "the test had already ended: $file" || return 1
    echo "the QUICK TEST screen showed while the drive's command waited"
}

# --- the drives ---------------------------------------------------------------

# KA20..AT: a supported family that keeps no test record.
readonly KORVANE_NO_RECORD="KORVANE KA2040AT"
# KD50...Ax: a supported family not listed among the profiles, so it keeps its
# record in SMART log 0xA0.
readonly KORVANE_LOG_A0="KORVANE KD50120AX"
# KC40080AX: a supported family with the record in log 0x9E.
readonly KORVANE_LOG_9E="KORVANE KC40080AX"
# KR10...S.: a family that is refined from the error-information sector.
readonly KORVANE_REFINED="KORVANE KR10120SA"

# What QEMU 7.2's IDE disk does with HDVX's commands (docs/qemu-drive.md):
# it executes IDENTIFY DEVICE, SMART ENABLE OPERATIONS / RETURN STATUS /
# READ DATA / READ ATTRIBUTE THRESHOLDS, READ VERIFY, READ, WRITE, SEEK and
# SET FEATURES, and aborts WRITE BUFFER (0xE8), READ BUFFER (0xE4), the
# vendor error-information command 0xFB and SMART READ LOG / WRITE LOG of logs
# 0x9E and 0xA0. An aborted command leaves DRDY | ERR (0x41) without DSC, and
# HDVX's ready condition includes DSC, so the next command on that drive waits
# for its full timeout (60 s in a test) and ends "Device Not Ready".
#
# The QUICK TEST therefore always fails in its Buffer Write/Read Test: WRITE
# BUFFER is aborted, the failure analysis's error-information command times
# out, failure class 6, detail 153 (0x99), code A199. A family with a test
# record then fails to save it (its first log command times out too): 152.
# Automatic mode's exit status for each:
readonly EXIT_QUICK_A199=153
readonly EXIT_RECORD_NOT_SAVED=152
readonly EXIT_OTHER_SUPPLIER=241
readonly EXIT_NO_DRIVE_0=240

# --- running the cases ----------------------------------------------------------

# Runs each case_NAME in its own folder under work, max_jobs at a time;
# prints "PASS name" or "FAIL name" with the case's report, then
# "N passed, N failed" and the failed cases' names. Fails when a case did.
run_cases() {
    local name passed=0 failed=0 failed_names=""
    for name in "$@"; do
        while (($(jobs -rp | wc -l) >= max_jobs)); do sleep 1; done
        rm -rf "${work:?}/$name"
        mkdir -p "$work/$name"
        (if "case_$name" "$work/$name" >"$work/$name/report" 2>&1; then echo 0; else echo 1; fi >"$work/$name/status") &
    done
    wait
    for name in "$@"; do
        if [[ "$(cat "$work/$name/status" 2>/dev/null)" == 0 ]]; then
            passed=$((passed + 1))
            echo "PASS $name"
        else
            failed=$((failed + 1))
            failed_names+=" $name"
            echo "FAIL $name"
        fi
        sed 's/^/    /' "$work/$name/report"
    done
    echo "$passed passed, $failed failed${failed_names:+:$failed_names}"
    ((failed == 0))
}

# The guest (packages, kernel, initramfs; KERNEL and INITRAMFS), then the
# cases named on the command line, or else all the given ones.
run_main() {
    local name
    ((${#selected[@]})) || selected=("$@")
    for name in "${selected[@]}"; do
        declare -F "case_$name" >/dev/null || { echo "$(basename "$0"): no case named $name" >&2; exit 2; }
    done
    ensure_packages || { echo "FAIL: cannot install qemu-system-x86, busybox-static, cpio, tmux and xz-utils"; exit 1; }
    KERNEL_DIR=$(fetch_kernel "${ATA_MODULES[@]}" "${HDVX_EXTRA_MODULES[@]}") ||
        { echo "FAIL: no guest kernel: Debian's kernel package could not be fetched and unpacked"; exit 1; }
    KERNEL="$KERNEL_DIR/vmlinuz"
    INITRAMFS=$(build_initramfs "$KERNEL_DIR") || { echo "FAIL: cannot build the guest's initramfs"; exit 1; }
    log "QEMU end-to-end cases in $work"
    run_cases "${selected[@]}"
}
