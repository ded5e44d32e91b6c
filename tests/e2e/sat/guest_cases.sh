# The guest's cases of hdvx-sat, read by the test guest's /init for every case
# it does not know itself. The guest kernel's own drivers (libata, ata_piix,
# ahci, sg) put QEMU's disks behind SCSI/ATA translation, as a USB bridge
# would put a real drive; both controller drivers are loaded, and a case's
# disks sit on one of them.

load_modules() {
    for module in "$@"; do
        insmod /lib/modules/$module.ko || echo "HDVX-INSMOD-FAILED=$module"
    done
}

# Waits up to 30 s for a device node: many VMs on few cores probe slowly.
wait_node() {
    n=0
    while [ ! -e "$1" ] && [ $n -lt 300 ]; do
        sleep 0.1
        n=$((n + 1))
    done
    [ -e "$1" ] || echo "HDVX-NO-NODE=$1"
}

load_translation() {
    load_modules scsi_common scsi_mod libata ata_piix libahci ahci sg
    wait_node /dev/sg0
}

# One headless run whose markers carry a tag, for cases with several runs.
run_tagged() {
    tag=$1
    shift
    "$@" </dev/null >/tmp/stdout 2>/tmp/stderr
    rc=$?
    echo "HDVX-$tag-STDOUT-BEGIN"; cat /tmp/stdout; echo "HDVX-$tag-STDOUT-END"
    echo "HDVX-$tag-STDERR-BEGIN"; cat /tmp/stderr; echo "HDVX-$tag-STDERR-END"
    echo "HDVX-$tag-EXIT=$rc"
}

case "${hdvx_case:-}" in
sat)
    load_translation
    run_headless /bin/hdvx-sat $args
    ;;
sat-order)
    load_translation
    wait_node /dev/sg1
    run_tagged SECOND-FIRST /bin/hdvx-sat /dev/sg1 /dev/sg0 -- S
    run_tagged FIRST-SECOND /bin/hdvx-sat /dev/sg0 /dev/sg1 -- S
    ;;
sat-mounted)
    load_translation
    load_modules crct10dif_common crct10dif_generic crc-t10dif crc64 crc64-rocksoft crc64_rocksoft_generic \
        t10-pi sd_mod minix
    wait_node /dev/sda
    mkdir -p /mnt
    mount -t minix /dev/sda /mnt || echo "HDVX-MOUNT-FAILED"
    run_tagged GENERIC /bin/hdvx-sat /dev/sg0 -- S
    run_tagged DISK /bin/hdvx-sat /dev/sda -- S
    run_tagged ALLOWED /bin/hdvx-sat --allow-writes-to-mounted-disk /dev/sg0 -- S
    umount /mnt
    ;;
sat-interactive)
    load_translation
    export TERM=screen LANG=C.UTF-8
    stty rows 25 cols 80
    /bin/hdvx-sat /dev/sg0
    echo "HDVX-EXIT=$?"
    ;;
*)
    echo "HDVX-UNKNOWN-CASE=${hdvx_case:-}"
    ;;
esac
