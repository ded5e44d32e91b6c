#!/usr/bin/env bash
# Builds hdvx.iso: a hybrid image that boots a PC from CD or USB stick, on
# BIOS and on UEFI (x86-64), straight into HDVX. Everything in it comes from
# Debian's packages: the kernel (fetched with apt-get download, as the QEMU
# tests fetch it), GRUB (grub-mkrescue with xorriso and mtools), busybox, the
# terminfo entries and the C.UTF-8 locale; and the static hdvx and hdvx-sat
# of the plain build.
#
#   build-image.sh [--hdvx FILE --hdvx-sat FILE] [--output FILE] [--cache DIR]
#
# Without --hdvx and --hdvx-sat it builds them first (build/release). The
# image goes to build/hdvx.iso unless --output names another file; it is
# written whole or not at all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=debian.sh
source "$root/scripts/debian.sh"

readonly IMAGE_PACKAGES=(grub-common grub-pc-bin grub-efi-amd64-bin xorriso mtools busybox-static ncurses-base
    ncurses-term libc-bin kmod cpio gzip binutils)
# The terminal types of the Linux console and of common serial terminals.
readonly TERMINAL_TYPES=(linux xterm xterm-256color screen screen-256color tmux tmux-256color putty putty-256color)
# The parts of the kernel's module tree the image's modules come from.
readonly MODULE_FOLDERS=(drivers/ata drivers/scsi block lib crypto)
# The index files depmod reads beside the modules.
readonly MODULE_INDEX_SOURCES=(modules.order modules.builtin modules.builtin.modinfo)
# The GRUB commands grub.cfg uses (grub-mkrescue adds what they need), and
# every partition map that GRUB tries while it looks for the image on the
# PC's disks.
readonly GRUB_MODULES=(normal linux echo test serial terminfo all_video part_acorn part_amiga part_apple part_bsd
    part_dfly part_dvh part_gpt part_msdos part_plan part_sun part_sunpc)

work="" hdvx="" hdvx_sat="" output="$root/build/hdvx.iso" cache="$root/build/qemu-cache"

usage() {
    echo "usage: $(basename "$0") [--hdvx FILE --hdvx-sat FILE] [--output FILE] [--cache DIR]" >&2
    exit 2
}

parse_command_line() {
    while (($#)); do
        case "$1" in
        --hdvx) hdvx=${2:-}; shift 2 ;;
        --hdvx-sat) hdvx_sat=${2:-}; shift 2 ;;
        --output) output=${2:-}; shift 2 ;;
        --cache) cache=${2:-}; shift 2 ;;
        *) usage ;;
        esac
    done
    [[ -n "$hdvx" && -n "$hdvx_sat" || -z "$hdvx$hdvx_sat" ]] || usage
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

# Busybox, the init and the session, the programs (stripped), the modules,
# the terminfo entries and the C.UTF-8 character classes (without them
# ncursesw draws no box-drawing glyph), as a gzip-compressed cpio archive.
build_initramfs() {
    local tree=$1 stage=$2 archive=$3
    mkdir -p "$stage"/{bin,dev,proc,sys,usr/lib/locale/C.utf8}
    cp /bin/busybox "$stage/bin/busybox"
    install -m 755 "$root/image/init" "$stage/init"
    install -m 755 "$root/image/hdvx-session" "$stage/bin/hdvx-session"
    strip -o "$stage/bin/hdvx" "$hdvx"
    strip -o "$stage/bin/hdvx-sat" "$hdvx_sat"
    stage_modules "$tree" "$stage"
    stage_terminfo "$stage"
    cp /usr/lib/locale/C.utf8/LC_CTYPE "$stage/usr/lib/locale/C.utf8/"
    (cd "$stage" && find . -mindepth 1 | sort | cpio -o -H newc -R 0:0 --quiet) | gzip -9 >"$archive"
}

build_iso() {
    local tree=$1 work=$2 iso="$2/iso"
    mkdir -p "$iso/boot/grub"
    cp "$tree"/boot/vmlinuz-* "$iso/boot/vmlinuz"
    build_initramfs "$tree" "$work/initramfs" "$iso/boot/initrd.gz"
    cp "$root/image/grub.cfg" "$iso/boot/grub/grub.cfg"
    grub-mkrescue --output="$work/hdvx.iso" --install-modules="${GRUB_MODULES[*]}" --fonts= --locales= --themes= \
        "$iso" -- -volid HDVX 2>"$work/grub-mkrescue.log" ||
        fail "grub-mkrescue failed: $(cat "$work/grub-mkrescue.log")"
}

main() {
    parse_command_line "$@"
    [[ -n "$hdvx" ]] || build_programs
    [[ -x "$hdvx" && -x "$hdvx_sat" ]] || fail "--hdvx and --hdvx-sat must name the built programs"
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
