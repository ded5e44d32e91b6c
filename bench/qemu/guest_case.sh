# The benchmark's case in the guest, read by the test guest's /init: the
# clock source the tick count reads, the check of the bare loop's port
# accesses, then the benchmark itself.
case "${hdvx_case:-}" in
bench)
    echo "HDVX-STDOUT-BEGIN"
    echo "guest clock source: $(cat /sys/devices/system/clocksource/clocksource0/current_clocksource)"
    /bin/hdvx-bench-check </dev/null >/tmp/stdout 2>/tmp/stderr &&
        /bin/hdvx $args </dev/null >>/tmp/stdout 2>>/tmp/stderr
    rc=$?
    cat /tmp/stdout
    echo "HDVX-STDOUT-END"
    echo "HDVX-STDERR-BEGIN"; cat /tmp/stderr; echo "HDVX-STDERR-END"
    echo "HDVX-EXIT=$rc"
    ;;
*)
    echo "HDVX-UNKNOWN-CASE=${hdvx_case:-}"
    ;;
esac
