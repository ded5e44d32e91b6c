#!/bin/busybox sh
# /init of the test guest. The kernel hands the case over in its environment
# (hdvx_case, hdvx_args: HDVX's arguments joined by commas). Everything is
# reported on the serial console between marker lines that the host reads.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
echo "HDVX-BOOTED"

args=$(echo "${hdvx_args:-}" | tr ',' ' ')

report_ioports() {
    echo "HDVX-IOPORTS-BEGIN"
    cat /proc/ioports
    echo "HDVX-IOPORTS-END"
}

# A file the guest wrote, between marker lines.
report_file() {
    echo "$1-BEGIN"
    [ -f "$2" ] && cat "$2"
    echo "$1-END"
}

# HDVX without a terminal, as a script runs it.
run_headless() {
    "$@" </dev/null >/tmp/stdout 2>/tmp/stderr
    rc=$?
    echo "HDVX-STDOUT-BEGIN"; cat /tmp/stdout; echo "HDVX-STDOUT-END"
    echo "HDVX-STDERR-BEGIN"; cat /tmp/stderr; echo "HDVX-STDERR-END"
    echo "HDVX-EXIT=$rc"
}

case "${hdvx_case:-}" in
auto)
    report_ioports
    run_headless /bin/hdvx $args
    ;;
unprivileged)
    echo "nobody:x:65534:65534:nobody:/:/bin/sh" >/etc/passwd
    echo "nogroup:x:65534:" >/etc/group
    run_headless su -s /bin/sh -c "/bin/hdvx $args" nobody
    ;;
driver-bound)
    for module in scsi_common scsi_mod libata ata_piix; do
        insmod /lib/modules/$module.ko || echo "HDVX-INSMOD-FAILED=$module"
    done
    report_ioports
    echo "HDVX-DRIVER-LINK=$(readlink /sys/bus/pci/devices/0000:00:01.1/driver)"
    run_headless /bin/hdvx $args
    ;;
interactive)
    export TERM=screen LANG=C.UTF-8
    stty rows 25 cols 80
    /bin/hdvx $args
    echo "HDVX-EXIT=$?"
    ;;
interactive-no-locale)
    # As on a bare live system: the user asks for UTF-8, no locale files.
    rm -rf /usr/lib/locale
    export TERM=screen LANG=C.UTF-8
    stty rows 25 cols 80
    /bin/hdvx $args 2>/tmp/stderr
    echo "HDVX-FIRST-EXIT=$?"
    echo "HDVX-FIRST-STDERR-BEGIN"; cat /tmp/stderr; echo "HDVX-FIRST-STDERR-END"
    /bin/hdvx $args
    echo "HDVX-EXIT=$?"
    ;;
*)
    # A run's own cases (HDVX_EXTRA_FILES), with run_headless and args at hand.
    if [ -f /lib/hdvx-cases.sh ]; then
        . /lib/hdvx-cases.sh
    else
        echo "HDVX-UNKNOWN-CASE=${hdvx_case:-}"
    fi
    ;;
esac
sync
poweroff -f
