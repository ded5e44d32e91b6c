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
sat-report)
    # The run with its report, then the record read back through the same
    # pass-through.
    load_translation
    run_headless /bin/hdvx-sat --report /tmp/report.json $args
    report_file HDVX-REPORT /tmp/report.json
    run_tagged RECORD /bin/hdvx-record /dev/sg0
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
sat-shelf)
    load_translation
    load_modules crct10dif_common crct10dif_generic crc-t10dif crc64 crc64-rocksoft crc64_rocksoft_generic \
        t10-pi sd_mod minix
    for disk in sda sdb sdc sdd sde; do wait_node /dev/$disk; done
    # The links udev would make (the guest runs no udev): ata-MODEL_SERIAL,
    # from the translation's INQUIRY data. disk_SERIAL and name_SERIAL say
    # which disk is which.
    mkdir -p /dev/disk/by-id /dev/disk/by-path
    for disk in sda sdb sdc sdd sde; do
        model=$(sed 's/ *$//; s/ /_/g' /sys/block/$disk/device/model)
        serial=$(dd if=/sys/block/$disk/device/vpd_pg80 bs=1 skip=4 2>/dev/null | tr -d ' \000')
        ln -s ../../$disk /dev/disk/by-id/ata-${model}_$serial
        eval "disk_$serial=$disk name_$serial=ata-${model}_$serial"
        echo "HDVX-DISK-$serial=$disk ata-${model}_$serial"
    done
    mkdir -p /mnt
    mount -t minix /dev/$disk_QM00003 /mnt || echo "HDVX-MOUNT-FAILED"
    # One at a time: each disk alone in a run of its own (side by side, as
    # no two share a disk).
    for serial in KV00012347 QM00002 KV00054321 QM0000A1; do
        eval "disk=\$disk_$serial"
        (/bin/hdvx-sat /dev/$disk -- S </dev/null >/dev/null 2>&1; echo "HDVX-SINGLE-$serial=$?") &
    done
    wait
    # The same four with --each, named every way a user may name them.
    ln -s ../../$disk_QM00002 /dev/disk/by-path/pci-0000:00:01.1-ata-2
    generic=$(ls /sys/block/$disk_QM0000A1/device/scsi_generic)
    run_tagged EACH /bin/hdvx-sat --each /dev/disk/by-id/$name_KV00012347 /dev/disk/by-path/pci-0000:00:01.1-ata-2 \
        /dev/$disk_KV00054321 /dev/$generic --report /tmp/each.json -- S
    echo "HDVX-EACH-REPORT-BEGIN"; cat /tmp/each.json; echo "HDVX-EACH-REPORT-END"
    # --all finds the four and skips the mounted disk; SIGTERM then stops
    # those still running, as Ctrl-C would.
    /bin/hdvx-sat --all --report /tmp/all.json -- S </dev/null >/tmp/all.out 2>&1 &
    shelf=$!
    sleep 5
    kill -TERM $shelf
    wait $shelf
    echo "HDVX-ALL-EXIT=$?"
    echo "HDVX-ALL-STDOUT-BEGIN"; cat /tmp/all.out; echo "HDVX-ALL-STDOUT-END"
    echo "HDVX-ALL-REPORT-BEGIN"; cat /tmp/all.json; echo "HDVX-ALL-REPORT-END"
    echo "HDVX-LEFT-RUNNING=$(ps | grep -c '[s]creen-feed')"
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
