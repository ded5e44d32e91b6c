# shellcheck shell=bash
# Debian's packages for the QEMU tests and the boot image: those installed
# on the host, and the current kernel package (the one linux-image-amd64
# depends on), fetched with apt-get download into a cache folder and never
# installed. Sourced by the QEMU test harness (tests/e2e/qemu/harness.sh) and
# by the boot image build (scripts/build-image.sh). The callers share the
# cache, so each takes CACHE/kernel.lock (with_kernel_lock) before it touches
# the kernel's folder.

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

debian_log() { printf '%s\n' "$*" >&2; }

missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

# install_packages CACHE PACKAGE...: installs those not installed yet. Two
# runs may start at once, and apt fails rather than wait for its lock, so
# they take turns on CACHE/apt.lock.
install_packages() (
    cache=$1; shift
    [[ -n "$(missing_packages "$@")" ]] || exit 0
    exec 8>"$cache/apt.lock"
    flock -w 600 8 || exit 1
    mapfile -t missing < <(missing_packages "$@")
    ((${#missing[@]})) || exit 0
    debian_log "installing ${missing[*]}"
    as_root apt-get update -q -o DPkg::Lock::Timeout=600 >/dev/null &&
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 \
            --no-install-recommends "${missing[@]}" >/dev/null
)

kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}'
}

# with_kernel_lock CACHE COMMAND...: runs COMMAND with CACHE/kernel.lock held,
# waiting up to 10 minutes for another run to release it.
with_kernel_lock() (
    cache=$1; shift
    exec 9>"$cache/kernel.lock"
    flock -w 600 9 || { debian_log "the kernel cache $cache stays locked"; exit 1; }
    "$@"
)

# kernel_package_dir CACHE: prints CACHE/PACKAGE, the folder of the current
# package, with the package file (*.deb) in it, downloaded if it was not
# there; folders of older packages go once it is. A failed download is tried
# twice more after refreshing the package index: the mirror may have failed
# for a moment, or moved on to a newer kernel than the index names. Call it
# with the lock held.
kernel_package_dir() (
    cache=$1
    for attempt in 1 2 3; do
        package=$(kernel_package)
        if [[ -n "$package" ]] && download_kernel_package "$cache/$package"; then
            find "$cache" -maxdepth 1 -name 'linux-image-*' ! -name "$package" -exec rm -rf {} +
            echo "$cache/$package"
            exit 0
        fi
        ((attempt < 3)) || break
        if [[ -n "$package" ]]; then
            debian_log "refreshing the package index and trying again"
            sleep $((attempt * 10))
        fi
        as_root apt-get update -q >/dev/null || true
    done
    debian_log "cannot fetch Debian's kernel package${package:+ $package} (apt-cache depends linux-image-amd64)"
    exit 1
)

# download_kernel_package DIR: the package named by DIR's name into DIR,
# unless it is there already. The file reaches the folder by renaming,
# complete: a run killed half-way leaves nothing that a later run would take
# as good.
download_kernel_package() (
    dir=$1
    compgen -G "$dir/*.deb" >/dev/null && exit 0
    mkdir -p "$dir"
    tmp=$(mktemp -d "$(dirname "$dir")/download.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
    debian_log "fetching $(basename "$dir")"
    (cd "$tmp" && apt-get download -q -o APT::Sandbox::User=root "$(basename "$dir")" >/dev/null) &&
        mv "$tmp"/*.deb "$dir/" || { debian_log "cannot download $(basename "$dir")"; exit 1; }
)

# kernel_extract DIR DEST PATTERN...: unpacks the files of DIR's package that
# match the tar wildcards into DEST; modules come decompressed (busybox
# insmod and modprobe read no .ko.xz).
kernel_extract() {
    local dir=$1 dest=$2; shift 2
    dpkg-deb --fsys-tarfile "$dir"/*.deb | tar -x -C "$dest" --wildcards "$@" ||
        { debian_log "$(basename "$dir") lacks some of: $*"; return 1; }
    find "$dest" -name '*.ko.xz' -exec xz -d {} + || { debian_log "cannot decompress the modules of $(basename "$dir")"; return 1; }
}
