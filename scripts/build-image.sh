#!/usr/bin/env bash
# Builds hdvx.iso: a hybrid image that boots a PC from CD or USB stick, on
# BIOS and on UEFI (x86-64), straight into HDVX. Everything in it comes from
# Debian's packages: the kernel (fetched with apt-get download, as the QEMU
# tests fetch it), ISOLINUX for BIOS with its hybrid MBR, GRUB for UEFI
# (grub-mkrescue with mtools makes its EFI system partition), xorriso, busybox, the
# terminfo entries and the C.UTF-8 locale; and the static hdvx, hdvx-sat and
# hdvx-record of the plain build.
#
#   build-image.sh [--hdvx FILE --hdvx-sat FILE --hdvx-record FILE] [--output FILE] [--cache DIR]
#
# Without the programs it builds them first (build/release). The
# image goes to build/hdvx.iso unless --output names another file; it is
# written whole or not at all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=debian.sh
source "$root/scripts/debian.sh"

readonly IMAGE_PACKAGES=(isolinux syslinux-common grub-common grub-efi-amd64-bin xorriso mtools busybox-static
    ncurses-base ncurses-term libc-bin kmod cpio zstd binutils)
# The terminal types of the Linux console and of common serial terminals.
readonly TERMINAL_TYPES=(linux xterm xterm-256color screen screen-256color tmux tmux-256color putty putty-256color)
# The parts of the kernel's module tree the image's modules come from.
readonly MODULE_FOLDERS=(drivers/ata drivers/scsi block lib crypto)
# The index files depmod reads beside the modules.
readonly MODULE_INDEX_SOURCES=(modules.order modules.builtin modules.builtin.modinfo)
# The GRUB commands grub.cfg uses (grub-mkrescue adds what they need), and
# every partition map that GRUB tries while it looks for the image on the
# PC's disks.
readonly GRUB_MODULES=(normal linux all_video part_acorn part_amiga part_apple part_bsd part_dfly part_dvh part_gpt
    part_msdos part_plan part_sun part_sunpc)
# ISOLINUX, its menu and the libraries the menu needs.
readonly ISOLINUX_FILES=(/usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32
    /usr/lib/syslinux/modules/bios/menu.c32 /usr/lib/syslinux/modules/bios/libutil.c32
    /usr/lib/syslinux/modules/bios/libcom32.c32)
readonly ISOHYBRID_MBR=/usr/lib/ISOLINUX/isohdpfx.bin

work="" hdvx="" hdvx_sat="" hdvx_record="" output="$root/build/hdvx.iso" cache="$root/build/qemu-cache"

usage() {
    echo "usage: $(basename "$0") [--hdvx FILE --hdvx-sat FILE --hdvx-record FILE] [--output FILE] [--cache DIR]" >&2
    exit 2
}

parse_command_line() {
    while (($#)); do
        case "$1" in
        --hdvx) hdvx=${2:-}; shift 2 ;;
        --hdvx-sat) hdvx_sat=${2:-}; shift 2 ;;
        --hdvx-record) hdvx_record=${2:-}; shift 2 ;;
        --output) output=${2:-}; shift 2 ;;
        --cache) cache=${2:-}; shift 2 ;;
        *) usage ;;
        esac
    done
    [[ -n "$hdvx" && -n "$hdvx_sat" && -n "$hdvx_record" || -z "$hdvx$hdvx_sat$hdvx_record" ]] || usage
    [[ -n "$output" && -n "$cache" ]] || usage
}

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

build_programs() {
    "$root/scripts/setup.sh"
    "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release
    hdvx="$root/build/release/tools/hdvx"
    hdvx_sat="$root/build/release/tools/hdvx-sat"
    hdvx_record="$root/build/release/tools/hdvx-record"
}

# The kernel and its modules, with depmod's index of the whole tree, unpacked
# once into PACKAGE/image-tree; the tree keeps only the module folders the
# image draws on. Prints the tree.
unpack_kernel_parts() (
    dir=$(kernel_package_dir "$cache") || exit 1
    tree="$dir/image-tree"
    if [[ ! -d "$tree" ]]; then
        tmp=$(mktemp -d "$dir/unpack.XXXXXX")
        trap 'rm -rf "$tmp"' EXIT
        kernel_extract "$dir" "$tmp" '*/boot/vmlinuz-*' '*/lib/modules/*' || exit 1
        version=$(ls "$tmp/lib/modules")
        depmod -b "$tmp" "$version" || exit 1
        keep=()
        for folder in "${MODULE_FOLDERS[@]}"; do keep+=(! -path "*/kernel/$folder/*"); done
        find "$tmp/lib/modules/$version/kernel" -name '*.ko' "${keep[@]}" -delete
        mv "$tmp" "$tree"
    fi
    echo "$tree"
)

# Module paths under lib/modules/VERSION: every libata host driver for a PCI
# controller (the init loads them by the controllers' PCI aliases), the disk
# and SCSI generic drivers, and all they depend on.
image_modules() {
    local moddir=$1 path
    {
        for path in "$moddir"/kernel/drivers/ata/*.ko; do
            grep -q "^alias pci:.* $(basename "$path" .ko | tr - _)\$" "$moddir/modules.alias" &&
                echo "kernel/drivers/ata/$(basename "$path")"
        done
        echo kernel/drivers/scsi/sd_mod.ko
        echo kernel/drivers/scsi/sg.ko
    } | while read -r path; do
        echo "$path"
        grep "^$path:" "$moddir/modules.dep" | cut -d: -f2 | tr ' ' '\n' | sed '/^$/d'
    done | sort -u
}

# The modules with the index busybox modprobe reads (modules.dep,
# modules.alias), made by depmod over exactly these modules.
stage_modules() {
    local tree=$1 stage=$2 version moddir target path file
    version=$(ls "$tree/lib/modules")
    moddir="$tree/lib/modules/$version"
    target="$stage/lib/modules/$version"
    while read -r path; do
        [[ -f "$moddir/$path" ]] || fail "$path is needed but lies outside ${MODULE_FOLDERS[*]}"
        mkdir -p "$target/$(dirname "$path")"
        cp "$moddir/$path" "$target/$path"
    done < <(image_modules "$moddir")
    for file in "${MODULE_INDEX_SOURCES[@]}"; do cp "$moddir/$file" "$target/"; done
    depmod -b "$stage" "$version" || fail "depmod failed on the image's modules"
    find "$target" -maxdepth 1 -type f ! -name modules.dep ! -name modules.alias -delete
}

stage_terminfo() {
    local stage=$1 type file
    for type in "${TERMINAL_TYPES[@]}"; do
        file=$(find /lib/terminfo /usr/share/terminfo -name "$type" -type f -print -quit)
        [[ -n "$file" ]] || fail "no terminfo entry for $type (ncurses-base, ncurses-term)"
        mkdir -p "$stage$(dirname "$file")"
        cp "$file" "$stage$file"
    done
}

# A link in /bin for each of busybox's applets, as busybox --install -s
# makes them (the init would take a third of a second of an emulated PC's
# boot to make them itself); no applet takes the place of a program of the
# image.
stage_busybox_links() {
    local stage=$1 applet
    for applet in $("$stage/bin/busybox" --list); do
        [[ -e "$stage/bin/$applet" ]] || ln -s busybox "$stage/bin/$applet"
    done
}

# Busybox and its applets' links, the init and the session, the programs (stripped), the modules,
# the terminfo entries and the C.UTF-8 character classes (without them
# ncursesw draws no box-drawing glyph), as a zstd-compressed cpio archive:
# zstd at its highest level makes it half the size of gzip -9's, and the
# kernel unpacks it faster, so the BIOS has half the bytes to read.
build_initramfs() {
    local tree=$1 stage=$2 archive=$3
    mkdir -p "$stage"/{bin,dev,proc,sys,usr/lib/locale/C.utf8}
    cp /bin/busybox "$stage/bin/busybox"
    install -m 755 "$root/image/init" "$stage/init"
    install -m 755 "$root/image/hdvx-session" "$stage/bin/hdvx-session"
    strip -o "$stage/bin/hdvx" "$hdvx"
    strip -o "$stage/bin/hdvx-sat" "$hdvx_sat"
    strip -o "$stage/bin/hdvx-record" "$hdvx_record"
    stage_busybox_links "$stage"
    stage_modules "$tree" "$stage"
    stage_terminfo "$stage"
    cp /usr/lib/locale/C.utf8/LC_CTYPE "$stage/usr/lib/locale/C.utf8/"
    (cd "$stage" && find . -mindepth 1 | sort | cpio -o -H newc -R 0:0 --quiet) | zstd -19 -q >"$archive"
}

# GRUB for UEFI as grub-mkrescue lays it out: its EFI system partition
# (efi.img, whose GRUB reads /boot/grub of the disk it was loaded from) and
# the modules under /boot/grub/x86_64-efi; the rest of grub-mkrescue's image
# (the copy for Intel Macs) stays out.
stage_grub_efi() {
    local iso=$1 work=$2
    mkdir -p "$work/grub-efi/boot/grub"
    cp "$root/image/grub.cfg" "$work/grub-efi/boot/grub/grub.cfg"
    grub-mkrescue --directory=/usr/lib/grub/x86_64-efi --output="$work/grub-efi.iso" \
        --install-modules="${GRUB_MODULES[*]}" --fonts= --locales= --themes= "$work/grub-efi" \
        2>"$work/grub-mkrescue.log" || fail "grub-mkrescue failed: $(cat "$work/grub-mkrescue.log")"
    xorriso -osirrox on -indev "$work/grub-efi.iso" -extract /efi.img "$iso/efi.img" \
        -extract /boot/grub "$iso/boot/grub" 2>"$work/xorriso.log" ||
        fail "cannot take GRUB's EFI files: $(cat "$work/xorriso.log")"
    chmod -R u+w "$iso"
}

# ISOLINUX is the BIOS loader: it reads the kernel and the initramfs from the
# CD in fewer, larger BIOS calls than GRUB, which takes seconds off the boot
# where each call is slow (QEMU's emulated PC). The image is hybrid, as Debian's own are: the
# ISOLINUX MBR boots it from a USB stick on BIOS, and efi.img is both its
# El Torito EFI image and a GPT partition for UEFI.
build_iso() {
    local tree=$1 work=$2 iso="$2/iso"
    mkdir -p "$iso/boot" "$iso/isolinux"
    cp "$tree"/boot/vmlinuz-* "$iso/boot/vmlinuz"
    build_initramfs "$tree" "$work/initramfs" "$iso/boot/initrd.zst"
    cp "${ISOLINUX_FILES[@]}" "$iso/isolinux/"
    cp "$root/image/isolinux.cfg" "$iso/isolinux/isolinux.cfg"
    stage_grub_efi "$iso" "$work"
    xorriso -as mkisofs -r -V HDVX -o "$work/hdvx.iso" -isohybrid-mbr "$ISOHYBRID_MBR" \
        -c isolinux/boot.cat -b isolinux/isolinux.bin -no-emul-boot -boot-load-size 4 -boot-info-table \
        -eltorito-alt-boot -e efi.img -no-emul-boot -isohybrid-gpt-basdat "$iso" 2>"$work/xorriso.log" ||
        fail "xorriso failed: $(cat "$work/xorriso.log")"
}

main() {
    parse_command_line "$@"
    [[ -n "$hdvx" ]] || build_programs
    [[ -x "$hdvx" && -x "$hdvx_sat" && -x "$hdvx_record" ]] ||
        fail "--hdvx, --hdvx-sat and --hdvx-record must name the built programs"
    mkdir -p "$cache" "$(dirname "$output")"
    install_packages "$cache" "${IMAGE_PACKAGES[@]}" || fail "cannot install ${IMAGE_PACKAGES[*]}"
    local tree
    work=$(mktemp -d "$(dirname "$output")/image.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    tree=$(with_kernel_lock "$cache" unpack_kernel_parts) || fail "Debian's kernel package could not be fetched and unpacked"
    # The tree is copied from under the lock: another run may replace it
    # with a newer kernel's.
    with_kernel_lock "$cache" cp -a "$tree" "$work/kernel"
    build_iso "$work/kernel" "$work"
    mv "$work/hdvx.iso" "$output"
    echo "$output ($(du -h "$output" | cut -f1))"
}

main "$@"
