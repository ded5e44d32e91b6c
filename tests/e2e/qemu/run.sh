#!/usr/bin/env bash
# HDVX against an ATA implementation nobody here wrote: QEMU's emulated PC
# (i440FX with the PIIX3 IDE controller at 00:01.1, class 0x010180, legacy
# ports) with IDE disks whose model and serial strings are set per case. The
# guest is Debian's kernel with an initramfs that loads no ATA driver, holding
# the static hdvx, busybox and a small init; the host reads the exit status
# and the screen back over the serial console.
#
#   run.sh --hdvx FILE [--cache DIR] [--work DIR] [--jobs N] [CASE...]
#
# The kernel comes from Debian's package (fetched with apt-get download and
# unpacked, never installed) and is kept in the cache folder, so that reruns
# need no download. The last line reads "N passed, N failed".
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
hdvx=""
cache="$root/build/qemu-cache"
work=""
max_jobs=4
selected=()

usage() { sed -n '9p' "$0" | sed 's/^# *//' >&2; exit 2; }

while (($#)); do
    case "$1" in
    --hdvx) hdvx=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --jobs) max_jobs=$2; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "run.sh: unknown option $1" >&2; usage ;;
    *) selected+=("$1"); shift ;;
    esac
done
[[ -n "$hdvx" && -x "$hdvx" ]] || { echo "run.sh: --hdvx must name the built hdvx executable" >&2; exit 2; }
hdvx=$(realpath "$hdvx")
work=${work:-$(mktemp -d /tmp/hdvx-qemu-e2e.XXXXXX)}
mkdir -p "$cache" "$work"
work=$(realpath "$work")

log() { printf '%s\n' "$*" >&2; }

# --- what the test needs on the host -----------------------------------------

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
    local wanted=(qemu-system-x86 busybox-static cpio tmux) missing=() p
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    log "installing ${missing[*]}"
    as_root apt-get update -q >/dev/null &&
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" \
            >/dev/null
}

kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}'
}

# The image of Debian's current kernel package and the modules of the ATA
# driver for the case that binds it. Prints the folder that holds them.
fetch_kernel() {
    local package dir tmp
    package=$(kernel_package)
    if [[ -z "$package" ]]; then
        as_root apt-get update -q >/dev/null || return 1
        package=$(kernel_package)
    fi
    [[ -n "$package" ]] || { log "no Debian kernel package found (apt-cache depends linux-image-amd64)"; return 1; }
    dir="$cache/$package"
    [[ -f "$dir/complete" ]] && { echo "$dir"; return 0; }
    log "fetching $package"
    tmp=$(mktemp -d "$cache/download.XXXXXX")
    if ! (cd "$tmp" && apt-get download -q -o APT::Sandbox::User=root "$package" >/dev/null) ||
        ! mkdir -p "$tmp/root" ||
        ! dpkg-deb --fsys-tarfile "$tmp"/*.deb | tar -x -C "$tmp/root" --wildcards './boot/vmlinuz-*' \
            './lib/modules/*/kernel/drivers/scsi/scsi_common.ko' './lib/modules/*/kernel/drivers/scsi/scsi_mod.ko' \
            './lib/modules/*/kernel/drivers/ata/libata.ko' './lib/modules/*/kernel/drivers/ata/ata_piix.ko'; then
        rm -rf "$tmp"
        log "cannot fetch and unpack $package"
        return 1
    fi
    find "$cache" -maxdepth 1 -name 'linux-image-*' -exec rm -rf {} +
    mkdir -p "$dir/modules" &&
        cp "$tmp"/root/boot/vmlinuz-* "$dir/vmlinuz" &&
        find "$tmp/root/lib/modules" -name '*.ko' -exec cp {} "$dir/modules/" \; &&
        touch "$dir/complete"
    local status=$?
    rm -rf "$tmp"
    ((status == 0)) && echo "$dir"
}

# busybox, hdvx, the init, the modules, the C.UTF-8 locale (without it a
# static ncursesw program shows no box-drawing glyphs) and the host's terminfo.
build_initramfs() (
    set -e
    local kernel_dir=$1 stage="$work/initramfs"
    rm -rf "$stage"
    mkdir -p "$stage"/{bin,etc,proc,sys,dev,tmp,lib/modules,usr/lib/locale}
    cp /bin/busybox "$stage/bin/busybox"
    cp "$hdvx" "$stage/bin/hdvx"
    cp "$here/guest_init.sh" "$stage/init"
    chmod 755 "$stage/init"
    cp "$kernel_dir"/modules/*.ko "$stage/lib/modules/"
    cp -r /usr/lib/locale/C.utf8 "$stage/usr/lib/locale/"
    cp -r /lib/terminfo "$stage/lib/"
    (cd "$stage" && find . | cpio -o -H newc --quiet) | gzip -1 >"$work/initramfs.gz"
    echo "$work/initramfs.gz"
)

# --- one VM -------------------------------------------------------------------

# Writes DIR/qemu.sh, which boots the guest with the given case and disks.
# A disk is BUS:UNIT:MODEL:SERIAL; an empty MODEL keeps QEMU's own
# ("QEMU HARDDISK"). Each disk is a sparse raw image file in DIR.
write_vm_script() {
    local dir=$1 case_name=$2 args=$3; shift 3
    local n=0 disk bus unit model serial device
    local -a cmd=(qemu-system-x86_64 -M pc -accel tcg -m 256 -nodefaults -no-reboot -display none
        -chardev "stdio,id=console,signal=off,logfile=$dir/serial.log" -serial chardev:console
        -kernel "$KERNEL" -initrd "$INITRAMFS"
        -append "console=ttyS0 quiet panic=-1 hdvx_case=$case_name hdvx_args=$args")
    for disk in "$@"; do
        IFS=: read -r bus unit model serial <<<"$disk"
        truncate -s 512M "$dir/disk$n.img"
        device="ide-hd,drive=disk$n,bus=$bus,unit=$unit,serial=$serial"
        [[ -z "$model" ]] || device+=",model=$model"
        cmd+=(-drive "if=none,id=disk$n,file=$dir/disk$n.img,format=raw" -device "$device")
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
    echo "FAIL: the VM did not boot: no boot marker on its serial console within $limit s."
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

expect_no_output() {
    local dir=$1
    [[ -z "$(section "$dir" HDVX-STDOUT)" ]] || fail "standard output not empty: $(section "$dir" HDVX-STDOUT)" || return 1
    [[ -z "$(section "$dir" HDVX-STDERR)" ]] || fail "standard error not empty: $(section "$dir" HDVX-STDERR)" || return 1
}

expect_stderr() {
    local dir=$1 text=$2
    section "$dir" HDVX-STDERR | grep -qF -- "$text" ||
        fail "standard error does not say \"$text\": $(section "$dir" HDVX-STDERR)"
}

run_automatic() {
    local dir=$1 limit=$2 case_name=$3 args=$4; shift 4
    write_vm_script "$dir" "$case_name" "$args" "$@"
    boot_headless "$dir" "$limit"
    expect_booted "$dir" "$limit"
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

# --- the cases ----------------------------------------------------------------

# "S" on a supported drive at primary master: A199, and with no record to
# save, exit 153. An automatic run that ends with any code but 246 prints
# nothing.
case_quick() {
    local dir=$1
    run_automatic "$dir" 240 auto S "ide.0:0:$KORVANE_NO_RECORD:KV00012347" || return 1
    expect_exit "$dir" 153 && expect_no_output "$dir"
}

# "S C": the COMPREHENSIVE TEST follows only a passed QUICK TEST, so the run
# ends as "S" does.
case_quick_comprehensive() {
    local dir=$1
    run_automatic "$dir" 240 auto S,C "ide.0:0:$KORVANE_NO_RECORD:KV00012347" || return 1
    expect_exit "$dir" 153 && expect_no_output "$dir"
}

# "S" on a drive whose family keeps its record in log 0xA0: the QUICK TEST
# fails as above, then SMART WRITE LOG cannot be issued: exit 152.
case_quick_record() {
    local dir=$1
    run_automatic "$dir" 300 auto S "ide.0:0:$KORVANE_LOG_A0:KV00054321" || return 1
    expect_exit "$dir" 152 && expect_no_output "$dir"
}

# QEMU's own model string is not a KORVANE drive: 241, no test.
case_other_supplier() {
    local dir=$1
    run_automatic "$dir" 120 auto S "ide.0:0::QM00001" || return 1
    expect_exit "$dir" 241 && expect_no_output "$dir"
}

# Drives at primary slave and secondary master only: the automatic mode
# probes position 0 alone, whose IDENTIFY DEVICE is aborted: 240.
case_no_primary_master() {
    local dir=$1
    run_automatic "$dir" 120 auto S "ide.0:1:$KORVANE_NO_RECORD:KV00000001" "ide.1:0:$KORVANE_NO_RECORD:KV00000002" ||
        return 1
    expect_exit "$dir" 240 && expect_no_output "$dir"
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

# --- the interactive case, through tmux -----------------------------------------

tmux_cmd() { env -u TMUX tmux -L "$TMUX_SOCKET" "$@"; }

# Waits until the guest's screen shows the text; keeps the screen in FILE.
wait_screen() {
    local text=$1 limit=$2 file=$3 waited=0
    while ((waited < limit * 2)); do
        tmux_cmd capture-pane -p -t e2e >"$file" 2>/dev/null || true
        if grep -qF -- "$text" "$file"; then
            sleep 1
            tmux_cmd capture-pane -p -t e2e >"$file" 2>/dev/null || true
            return 0
        fi
        sleep 0.5
        waited=$((waited + 1))
    done
    echo "FAIL: the screen never showed \"$text\" within $limit s; last screen ($file):"
    sed 's/^/    | /' "$file"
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

# Four drives on one controller: the list shows the two KORVANE drives with
# model and serial, QEMU's drive as another supplier's, and the refined
# family's drive as "None" (its error-information command is aborted, so the
# survey counts the position empty). The QUICK TEST of drive 00 ends in the
# FAIL notice with A199 and the suffix: model character 11 '2', serial digits
# 3 + 4 + 7 = 14, second digit '4'.
case_interactive() {
    local dir=$1 status=0
    TMUX_SOCKET="hdvx-e2e-$$"
    write_vm_script "$dir" interactive "" "ide.0:0:$KORVANE_NO_RECORD:KV00012347" \
        "ide.0:1:$KORVANE_REFINED:KV00099999" "ide.1:0::QM00003" "ide.1:1:$KORVANE_LOG_9E:KV00000555"
    printf 'set -g status off\nset -g default-terminal screen\n' >"$dir/tmux.conf"
    tmux_cmd -f "$dir/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
        "timeout --foreground -k 5 300 $dir/qemu.sh 2>$dir/qemu.err; sleep 600"
    interactive_steps "$dir" || status=1
    tmux_cmd kill-server 2>/dev/null || true
    tr -d '\r' <"$dir/serial.log" >"$dir/console.txt"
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

# --- running them ---------------------------------------------------------------

all_cases=(quick_record interactive quick quick_comprehensive other_supplier no_primary_master no_terminal
    unprivileged driver_bound)
((${#selected[@]})) || selected=("${all_cases[@]}")
for name in "${selected[@]}"; do
    declare -F "case_$name" >/dev/null || { echo "run.sh: no case named $name" >&2; exit 2; }
done

ensure_packages || { echo "FAIL: cannot install qemu-system-x86, busybox-static, cpio and tmux"; exit 1; }
KERNEL_DIR=$(fetch_kernel) || { echo "FAIL: no guest kernel: Debian's kernel package could not be fetched"; exit 1; }
KERNEL="$KERNEL_DIR/vmlinuz"
INITRAMFS=$(build_initramfs "$KERNEL_DIR") || { echo "FAIL: cannot build the guest's initramfs"; exit 1; }
log "QEMU end-to-end cases in $work"

for name in "${selected[@]}"; do
    while (($(jobs -rp | wc -l) >= max_jobs)); do sleep 1; done
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    (if "case_$name" "$work/$name" >"$work/$name/report" 2>&1; then echo 0; else echo 1; fi >"$work/$name/status") &
done
wait

passed=0
failed=0
for name in "${selected[@]}"; do
    if [[ "$(cat "$work/$name/status" 2>/dev/null)" == 0 ]]; then
        passed=$((passed + 1))
        echo "PASS $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name"
    fi
    sed 's/^/    /' "$work/$name/report"
done
echo "$passed passed, $failed failed"
((failed == 0))
