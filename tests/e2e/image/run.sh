#!/usr/bin/env bash
# The boot image (scripts/build-image.sh) on QEMU's emulated PC: booted from
# CD on BIOS with a KORVANE disk on the PIIX channels and one on AHCI, the
# screen read from VGA text memory through QEMU's monitor and the keys typed
# with its sendkey, printing the time from power-on to the disclaimer; booted from CD on UEFI (Debian's OVMF) on the serial
# console; booted from a USB stick on an xHCI controller; and its file
# listing checked against image/manifest.txt.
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

readonly OVMF_CODE=/usr/share/OVMF/OVMF_CODE_4M.fd
readonly OVMF_VARS=/usr/share/OVMF/OVMF_VARS_4M.fd
# The QUICK TEST on QEMU's disk fails with A199 (docs/qemu-drive.md); the
# suffix comes from the model's character 11 ('2') and the serial's digits.
readonly PIIX_DISK_FAIL_CODE=A19924

# --- the VMs ---------------------------------------------------------------------

# The disks of every case: a KORVANE drive on the PIIX channels (primary
# master) and one on AHCI, each a sparse raw image in DIR.
piix_disk() { attach_ide_disk "$1" disk0 "$2/disk0.img" 0 0 "$KORVANE_NO_RECORD" KV00012347; truncate -s 512M "$2/disk0.img"; }
ahci_disk() { attach_ahci_disk "$1" disk1 "$2/disk1.img" 0 "$KORVANE_LOG_9E" KV00000555; truncate -s 512M "$2/disk1.img"; }

# Writes DIR/qemu.sh, which boots QEMU with the given options after the
# common ones; its monitor listens on the fifos DIR/monitor.in and .out.
write_image_vm() {
    local dir=$1; shift
    local -a cmd=(qemu-system-x86_64 -accel tcg -nodefaults -vga std -display none
        -chardev "pipe,id=monitor,path=$dir/monitor" -mon chardev=monitor,mode=readline "$@")
    rm -f "$dir/monitor.in" "$dir/monitor.out"
    mkfifo "$dir/monitor.in" "$dir/monitor.out"
    {
        echo "#!/usr/bin/env bash"
        printf '%q ' exec "${cmd[@]}"
        echo
    } >"$dir/qemu.sh"
    chmod +x "$dir/qemu.sh"
}

# Starts DIR/qemu.sh in the background for at most LIMIT seconds; the
# monitor's answers go to DIR/monitor.log. Sets VM_PID.
start_vm() {
    local dir=$1 limit=$2
    timeout -k 5 "$limit" "$dir/qemu.sh" </dev/null >"$dir/qemu.out" 2>"$dir/qemu.err" &
    VM_PID=$!
    VM_STARTED=$EPOCHREALTIME
    cat "$dir/monitor.out" >"$dir/monitor.log" &
}

stop_vm() { kill "$VM_PID" 2>/dev/null || true; wait "$VM_PID" 2>/dev/null || true; }

# One monitor command. The fifo is opened for reading too, so that the write
# never waits for a QEMU that has not started or has ended.
monitor() {
    local fd
    exec {fd}<>"$1/monitor.in"
    printf '%s\n' "$2" >&"$fd"
    exec {fd}>&-
}

# Types the keys (QEMU key names: spc, ret, esc, down, p ...) on the PS/2 keyboard.
press() {
    local dir=$1 key; shift
    for key in "$@"; do
        monitor "$dir" "sendkey $key"
        sleep 0.3
    done
}

# The 80 x 25 text of VGA text memory at 0xB8000 into FILE, the character
# bytes only, printable ASCII as itself and any other byte as '.'.
vga_capture() {
    local file=$1 dump="$VM_DIR/vga.bin" waited=0
    rm -f "$dump"
    monitor "$VM_DIR" "pmemsave 0xb8000 4000 \"$dump\""
    while [[ "$(stat -c %s "$dump" 2>/dev/null)" != 4000 ]] && ((waited < 50)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    od -An -v -w160 -tu1 "$dump" 2>/dev/null | awk '{
        line = ""
        for (i = 1; i <= NF; i += 2) line = line (($i >= 32 && $i < 127) ? sprintf("%c", $i) : ".")
        print line
    }' >"$file"
}

# The boot menu's screen (vga_capture) and a last line "selected: ENTRY":
# the entry that ISOLINUX's menu draws in reverse video (attribute 0x70).
vga_menu_capture() {
    local file=$1
    vga_capture "$file"
    od -An -v -w160 -tu1 "$VM_DIR/vga.bin" 2>/dev/null | awk '{
        if ($42 != 112) next  # column 20: inside every entry
        line = ""
        for (i = 1; i <= NF; i += 2) line = line (($i >= 32 && $i < 127) ? sprintf("%c", $i) : " ")
        gsub(/^ +| +$/, "", line)
        print "selected: " line
    }' >>"$file"
}

# The key that moves the menu's selection towards ENTRY on the captured menu
# FILE (up or down), or nothing when ENTRY is selected. Rows are compared, so
# keys that reached the menu before it was read do no harm.
menu_step() {
    local file=$1 entry=$2
    awk -v entry="$entry" '
        /^selected: / { selected = substr($0, 11); next }
        { line = $0; gsub(/^[ .]+|[ .]+$/, "", line) }
        line == entry { target = NR }
        { rows[line] = NR }
        END {
            if (selected == entry || target == "" || !(selected in rows)) exit
            print (target > rows[selected]) ? "down" : "up"
        }' "$file"
}

# Stops the one-second countdown with a key (down) the moment ISOLINUX's
# menu has been drawn. The menu is watched for on the serial port, where
# ISOLINUX draws it too: reading a file reacts within hundredths of a second
# on any host, where a capture of video memory through the monitor can take
# longer than the countdown on a busy one; and on a busy host the menu's
# drawing itself takes long, so the selection is awaited for a few seconds
# before the key is taken as lost. When the countdown ended first, the PC
# is reset and the menu awaited again (three tries). choose_entry then moves
# the selection by what the menu shows. Sets MENU_SHOWN_AT (seconds since
# power-on, for boot_time).
stop_menu_countdown() {
    local dir=$1 menu="$1/screen-1-boot-menu.txt" attempt from=0
    for attempt in 1 2 3; do
        await_boot_menu "$dir" "$from" || return 1
        monitor "$dir" "sendkey down"
        MENU_SHOWN_AT=$(seconds_since_power_on)
        await_menu_selection "$menu" "HDVX at the IDE ports" 10 && return 0
        echo "note: the boot menu took no key (try $attempt); the PC is reset"
        from=$(stat -c %s "$dir/boot-serial.log")
        monitor "$dir" "system_reset"
        VM_STARTED=$EPOCHREALTIME
        rm -f "$menu"
    done
    fail "the boot menu took no key in three boots (see $menu)"
}

# Waits until the serial port has shown the end of ISOLINUX's menu (its
# last line) after its first FROM bytes (what earlier boots wrote), looking
# every hundredth of a second.
await_boot_menu() {
    local dir=$1 from=$2 waited=0
    until tail -c +$((from + 1)) "$dir/boot-serial.log" 2>/dev/null | grep -aq "Press \[Tab\] to edit options"; do
        ((waited < 12000)) || fail "the boot menu never showed within 120 s (see $dir/boot-serial.log)" || return 1
        sleep 0.01
        waited=$((waited + 1))
    done
}

# Captures the boot menu into FILE until ENTRY is the selected one, at most
# TRIES captures a third of a second apart.
await_menu_selection() {
    local file=$1 entry=$2 tries=$3 try
    for ((try = 0; try < tries; try++)); do
        sleep 0.3
        vga_menu_capture "$file"
        grep -qF "selected: $entry" "$file" && return 0
    done
    return 1
}

# Moves the boot menu's selection to the entry by what the menu shows, then
# Enter; sets CHOSEN_AT.
choose_entry() {
    local dir=$1 entry=$2 file="$1/screen-1-boot-menu.txt" key steps=0
    sleep 1
    vga_menu_capture "$file"
    while key=$(menu_step "$file" "$entry") && [[ -n "$key" ]]; do
        ((steps < 12)) || { fail "the boot menu never selected \"$entry\" (see $file)"; return 1; }
        press "$dir" "$key"
        steps=$((steps + 1))
        vga_menu_capture "$file"
    done
    grep -qF "selected: $entry" "$file" || { fail "the boot menu has no entry \"$entry\" (see $file)"; return 1; }
    press "$dir" ret
    CHOSEN_AT=$(seconds_since_power_on)
}

# Host seconds since start_vm: only for the boot time that the output shows,
# never for a verdict.
seconds_since_power_on() { echo "$EPOCHREALTIME $VM_STARTED" | awk '{printf "%.1f", $1 - $2}'; }

# Power-on to the disclaimer as the default entry would boot: until the menu
# showed, its one-second countdown, then from Enter on the chosen entry.
boot_time() {
    local disclaimer_at
    disclaimer_at=$(seconds_since_power_on)
    echo "$MENU_SHOWN_AT $CHOSEN_AT $disclaimer_at" | awk '{
        printf "boot time (BIOS, CD, pass-through entry): menu after %.1f s, disclaimer %.1f s after Enter:", $1, $3 - $2
        printf " %.1f s from power-on with the 1-s menu\n", $1 + 1 + $3 - $2
    }'
}

# Waits up to LIMIT seconds for the VM to end (power off).
expect_vm_ended() {
    local limit=$1 waited=0
    while kill -0 "$VM_PID" 2>/dev/null && ((waited < limit * 10)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    ! kill -0 "$VM_PID" 2>/dev/null || fail "the PC is still running $limit s after the choice to power it off"
}

# --- the cases ------------------------------------------------------------------

# BIOS PC booted from CD with one disk on the PIIX channels and one on AHCI,
# its screen read from VGA text memory; STEPS drives it.
boot_bios_cdrom() {
    local dir=$1 steps=$2 status=0
    VM_DIR=$dir SCREEN_CAPTURE=vga_capture
    local -a vm=(-M pc -m 256 -cdrom "$ISO" -serial "file:$dir/boot-serial.log")
    piix_disk vm "$dir"
    ahci_disk vm "$dir"
    write_image_vm "$dir" "${vm[@]}"
    start_vm "$dir" 420
    "$steps" "$dir" || status=1
    stop_vm
    return $status
}

# BIOS, from CD, the boot menu's pass-through entry: the boot time, both
# drives in the list with model and serial, the QUICK TEST of drive 00 to its
# notice, quit, the end menu, both drives' records, power off.
case_bios_cdrom() { boot_bios_cdrom "$1" bios_cdrom_steps; }

bios_cdrom_steps() {
    local dir=$1
    stop_menu_countdown "$dir" || return 1
    choose_entry "$dir" "HDVX through the kernel's ATA drivers, every ATA disk (hdvx-sat)" || return 1
    wait_screen "D I S C L A I M E R" 180 "$dir/screen-2-disclaimer.txt" || return 1
    boot_time
    press "$dir" spc
    wait_screen "Agree" 20 "$dir/screen-3-disclaimer.txt" || return 1
    expect_console_glyphs "$dir" || return 1
    press "$dir" ret
    local list="$dir/screen-4-configuration.txt"
    wait_screen "Drive 03:" 60 "$list" || return 1
    expect_screen_line "$list" "Drive 00: +$KORVANE_NO_RECORD +KV00012347 +N/A +N/A" "drive 00 (PIIX)" &&
        expect_screen_line "$list" "Drive 01: +$KORVANE_LOG_9E +KV00000555 +N/A +N/A" "drive 01 (AHCI)" &&
        expect_screen_line "$list" "2 KORVANE HDD\(s\) and 0 HDD\(s\) \(Other Supplier\)" "count line" || return 1
    press "$dir" ret
    local notice="$dir/screen-5-notice.txt"
    wait_screen "F A I L" 240 "$notice" || return 1
    expect_screen_line "$notice" "Error Code  : $PIIX_DISK_FAIL_CODE" "notice code" || return 1
    press "$dir" ret
    wait_screen "FAIL     $PIIX_DISK_FAIL_CODE" 30 "$dir/screen-6-configuration.txt" || return 1
    press "$dir" esc
    wait_screen "Are you sure you want to quit?" 20 "$dir/screen-7-quit.txt" || return 1
    press "$dir" ret
    local end="$dir/screen-8-end-menu.txt"
    wait_screen "Press R, T, P or B" 30 "$end" || return 1
    expect_screen_line "$end" "^Thank you for using HDVX\." "closing message" &&
        expect_screen_line "$end" "^  P  Power off" "end menu" || return 1
    press "$dir" t
    # QEMU's disks refuse SMART READ LOG (docs/qemu-drive.md): hdvx-record
    # reaches both and says why neither shows a record.
    local records="$dir/screen-9-records.txt"
    wait_screen "Press a key for the menu." 60 "$records" || return 1
    expect_screen_line "$records" "^hdvx-record: /dev/sg[0-9]+ \($KORVANE_NO_RECORD\): its drive family keeps" \
        "the PIIX disk's record" &&
        expect_screen_line "$records" "^hdvx-record: /dev/sg[0-9]+ \($KORVANE_LOG_9E\): the drive refused SMART READ LOG" \
            "the AHCI disk's record" || return 1
    press "$dir" spc
    wait_screen "Press R, T, P or B" 30 "$dir/screen-10-end-menu.txt" || return 1
    press "$dir" p
    expect_vm_ended 30
}

# The disclaimer's glyphs as the Linux console holds them in video memory
# (DIR/vga.bin, the last capture): each cell's character byte is its glyph's
# place in the font, code page 437 with the kernel's default font, whether
# HDVX sent the glyph as UTF-8 or from the console's PC character set. A
# glyph the console took wrongly (a byte read in the Latin-1 table, broken
# UTF-8) holds another byte. Row and column from 0.
expect_console_glyphs() {
    local dump="$1/vga.bin" cell row column want name got
    for cell in "0 0 177 shade" "0 8 218 single-frame-corner" "0 9 196 single-frame-line" \
        "1 8 179 single-frame-side" "5 4 201 double-frame-corner" "5 5 205 double-frame-line" \
        "6 4 186 double-frame-side" "22 4 200 double-frame-corner"; do
        read -r row column want name <<<"$cell"
        got=$(od -An -tu1 -j $(((row * 80 + column) * 2)) -N1 "$dump" | tr -d ' ')
        [[ "$got" == "$want" ]] ||
            fail "the disclaimer's $name at row $row, column $column holds byte ${got:-none}, not $want" || return 1
    done
}

# BIOS, from CD, the boot menu's last entry: the automatic QUICK TEST of
# both disks at once, their final table, the end menu, power off.
case_bios_each() { boot_bios_cdrom "$1" bios_each_steps; }

bios_each_steps() {
    local dir=$1
    stop_menu_countdown "$dir" || return 1
    choose_entry "$dir" "HDVX, automatic QUICK TEST of every ATA disk at once (hdvx-sat --each)" || return 1
    local end="$dir/screen-2-end-menu.txt"
    wait_screen "Press R, T, P or B" 300 "$end" || return 1
    expect_screen_line "$end" "KV00012347" "the PIIX disk's row" &&
        expect_screen_line "$end" "KV00000555" "the AHCI disk's row" &&
        expect_screen_line "$end" "^HDVX ended with exit status 1\." "a drive failed" &&
        expect_screen_line "$end" "^  P  Power off" "end menu" || return 1
    press "$dir" p
    expect_vm_ended 30
}

# UEFI (OVMF), from CD, the boot menu's serial entry: on a PC with no legacy
# IDE controller (q35, AHCI only) the image goes through the kernel's
# drivers; the list, quit, the end menu, reboot.
case_uefi_serial() {
    local dir=$1 status=0
    if [[ ! -f "$OVMF_CODE" ]]; then
        echo "SKIP: Debian's OVMF is not installed ($OVMF_CODE)"
        return 0
    fi
    TMUX_SOCKET="hdvx-image-$$"
    cp "$OVMF_VARS" "$dir/ovmf-vars.fd"
    # q35's own AHCI controller holds the CD and the disk.
    local -a vm=(-M q35 -m 512 -no-reboot -drive "if=pflash,format=raw,readonly=on,file=$OVMF_CODE"
        -drive "if=pflash,format=raw,file=$dir/ovmf-vars.fd"
        -chardev "stdio,id=console,signal=off,logfile=$dir/serial.log" -serial chardev:console -cdrom "$ISO")
    append_disk_args vm disk0 "$dir/disk0.img" bus=ide.0 "$KORVANE_LOG_9E" KV00000555
    truncate -s 512M "$dir/disk0.img"
    write_image_vm "$dir" "${vm[@]}"
    printf 'set -g status off\nset -g default-terminal screen\n' >"$dir/tmux.conf"
    # The firmware's console is 100 x 31; HDVX draws in its top left 80 x 25.
    tmux_cmd -f "$dir/tmux.conf" new-session -d -s e2e -x 100 -y 31 \
        "timeout --foreground -k 5 300 $dir/qemu.sh 2>$dir/qemu.err; echo ended >$dir/ended; sleep 600"
    cat "$dir/monitor.out" >"$dir/monitor.log" &
    uefi_serial_steps "$dir" || status=1
    tmux_cmd kill-server 2>/dev/null || true
    return $status
}

uefi_serial_steps() {
    local dir=$1 waited=0
    # A key as soon as GRUB starts: its menu takes it as the user's choice
    # and stops the one-second countdown.
    until tr -d '\r' 2>/dev/null <"$dir/serial.log" | grep -q "Welcome to GRUB"; do
        ((waited < 1200)) || fail "GRUB never started within 120 s (see $dir/serial.log)" || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
    waited=0
    send_keys Down
    wait_screen "*HDVX at the IDE ports" 60 "$dir/screen-1-boot-menu.txt" || return 1
    send_keys Down
    send_keys Down
    wait_screen "*HDVX on the serial console" 20 "$dir/screen-1-boot-menu.txt" || return 1
    send_keys Enter
    wait_screen "D I S C L A I M E R" 180 "$dir/screen-2-disclaimer.txt" || return 1
    send_keys Space
    wait_screen "Agree" 20 "$dir/screen-3-disclaimer.txt" || return 1
    send_keys Enter
    local list="$dir/screen-4-configuration.txt"
    wait_screen "Drive 03:" 60 "$list" || return 1
    expect_screen_line "$list" "Drive 00: +$KORVANE_LOG_9E +KV00000555 +N/A +N/A" "drive 00 (AHCI)" || return 1
    send_keys Escape
    wait_screen "Are you sure you want to quit?" 20 "$dir/screen-5-quit.txt" || return 1
    send_keys Enter
    local end="$dir/screen-6-end-menu.txt"
    wait_screen "Press R, T, P or B" 30 "$end" || return 1
    expect_screen_line "$end" "Thank you for using HDVX\." "closing message" &&
        expect_screen_line "$end" "B  Reboot" "end menu" || return 1
    send_keys b
    while [[ ! -f "$dir/ended" ]] && ((waited < 300)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    [[ -f "$dir/ended" ]] || fail "the PC is still running 30 s after the choice to reboot it" || return 1
    tr -d '\r' <"$dir/serial.log" | grep -q "reboot: Restarting system" ||
        fail "the PC did not reboot (see $dir/serial.log)"
}

# BIOS, from a USB stick on xHCI (the hybrid image's MBR), the default entry
# when the menu times out: hdvx at the free legacy IDE ports; the list, quit,
# the record at the ports, run again, quit from the disclaimer, power off.
case_usb_stick() {
    local dir=$1 status=0
    VM_DIR=$dir SCREEN_CAPTURE=vga_capture
    local -a vm=(-M pc -m 256 -drive "if=none,id=stick,file=$ISO,format=raw,readonly=on" -device qemu-xhci
        -device usb-storage,drive=stick,bootindex=0)
    piix_disk vm "$dir"
    write_image_vm "$dir" "${vm[@]}"
    start_vm "$dir" 420
    usb_stick_steps "$dir" || status=1
    stop_vm
    return $status
}

usb_stick_steps() {
    local dir=$1
    wait_screen "D I S C L A I M E R" 300 "$dir/screen-1-disclaimer.txt" || return 1
    press "$dir" spc
    wait_screen "Agree" 20 "$dir/screen-2-disclaimer.txt" || return 1
    press "$dir" ret
    local list="$dir/screen-3-configuration.txt"
    wait_screen "Drive 03:" 60 "$list" || return 1
    expect_screen_line "$list" "Drive 00: +$KORVANE_NO_RECORD +KV00012347 +N/A +N/A" "drive 00 (PIIX)" || return 1
    press "$dir" esc
    wait_screen "Are you sure you want to quit?" 20 "$dir/screen-4-quit.txt" || return 1
    press "$dir" ret
    wait_screen "Press R, T, P or B" 30 "$dir/screen-5-end-menu.txt" || return 1
    press "$dir" t
    local records="$dir/screen-6-records.txt"
    wait_screen "Press a key for the menu." 60 "$records" || return 1
    expect_screen_line "$records" "^hdvx-record: .*\($KORVANE_NO_RECORD\): its drive family keeps" \
        "the record at the ports" || return 1
    press "$dir" spc
    wait_screen "Press R, T, P or B" 30 "$dir/screen-7-end-menu.txt" || return 1
    press "$dir" r
    wait_screen "D I S C L A I M E R" 30 "$dir/screen-8-disclaimer.txt" || return 1
    press "$dir" esc
    wait_screen "Press R, T, P or B" 30 "$dir/screen-9-end-menu.txt" || return 1
    press "$dir" p
    expect_vm_ended 30
}

# Every file of the image and of its initramfs, and nothing else, as
# image/manifest.txt lists them (the kernel's version as KERNEL); at most
# 64 MiB.
case_manifest() {
    local dir=$1 size
    size=$(stat -c %s "$ISO")
    ((size <= 64 * 1024 * 1024)) || fail "the image has $size bytes, more than 64 MiB" || return 1
    echo "image size $size bytes"
    image_listing "$dir" | sort >"$dir/listing.txt" || return 1
    grep -v '^#' "$root/image/manifest.txt" | sed '/^$/d' | sort >"$dir/manifest.txt"
    diff -u "$dir/manifest.txt" "$dir/listing.txt" >"$dir/manifest.diff" && return 0
    echo "FAIL: the image's files differ from image/manifest.txt (- listed only, + in the image only):"
    sed 's/^/    /' "$dir/manifest.diff"
    return 1
}

image_listing() {
    local dir=$1
    xorriso -indev "$ISO" -find / -type f 2>/dev/null | sed "s/^'\(.*\)'\$/iso \1/"
    xorriso -osirrox on -indev "$ISO" -extract /boot/initrd.zst "$dir/initrd.zst" 2>/dev/null ||
        { echo "FAIL: no /boot/initrd.zst in the image" >&2; return 1; }
    zstd -dc "$dir/initrd.zst" | cpio -itv --quiet 2>/dev/null | awk '/^-/ {print $NF}' |
        sed -E 's#^(\./)?#initramfs /#; s#/lib/modules/[^/]+/#/lib/modules/KERNEL/#'
}

# --- running them ---------------------------------------------------------------

install_packages "$cache" qemu-system-x86 tmux ovmf xorriso cpio zstd ||
    { echo "FAIL: cannot install qemu-system-x86, tmux, ovmf, xorriso, cpio and zstd"; exit 1; }
((${#selected[@]})) || selected=(bios_cdrom bios_each usb_stick uefi_serial manifest)
ISO="$work/hdvx.iso"
"$root/scripts/build-image.sh" --hdvx "$hdvx" --hdvx-sat "$hdvx_sat" --hdvx-record "$hdvx_record" --cache "$cache" --output "$ISO" >/dev/null ||
    { echo "FAIL: scripts/build-image.sh could not build the image"; exit 1; }
log "boot image cases in $work"
run_cases "${selected[@]}"
