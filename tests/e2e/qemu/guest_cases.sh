# The guest's cases of hdvx's own run (tests/e2e/qemu/run.sh), read by the
# test guest's /init for every case it does not know itself.

case "${hdvx_case:-}" in
report-record)
    # The automatic run with its report, then the record read back from the
    # same drive on the same ports.
    run_headless /bin/hdvx --report /tmp/report.json $args
    report_file HDVX-REPORT /tmp/report.json
    /bin/hdvx-record --ports </dev/null >/tmp/stdout 2>/tmp/stderr
    echo "HDVX-RECORD-EXIT=$?"
    report_file HDVX-RECORD-STDERR /tmp/stderr
    ;;
*)
    echo "HDVX-UNKNOWN-CASE=${hdvx_case:-}"
    ;;
esac
