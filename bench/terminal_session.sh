#!/bin/bash
# Bytes hdvx-sim writes to its terminal in one whole interactive session on
# the default machine: disclaimer, QUICK TEST, COMPREHENSIVE TEST, quit.
# tmux runs it and types; pipe-pane keeps what the program wrote. The
# simulated clock runs SPEED times real time (default 50): each progress
# cell still gets a drawing of its own, as at real time, but the
# COMPREHENSIVE TEST takes seconds instead of ten minutes. The type
# "console" is TERM=linux with HDVX_LINUX_CONSOLE=1: what the program sends
# on the Linux console itself, its PC character set included (tmux shows
# those bytes wrongly, but counts them all).
# Usage: [SPEED=N] bench/terminal_session.sh HDVX_SIM [TERM...]
set -u
sim=$1; shift
terms=${*:-xterm-256color linux console tmux-256color}
dir=$(mktemp -d)
socket=hdvx-bench-$$
trap 'tmux -L $socket kill-server 2>/dev/null; rm -rf "$dir"' EXIT
t() { tmux -L $socket -f /dev/null "$@"; }
await() {
    for _ in $(seq 3000); do
        t capture-pane -p -t bench 2>/dev/null | grep -qF -- "$1" && { sleep 1; return 0; }
        sleep 0.1
    done
    echo "terminal_session: \"$1\" never showed" >&2; t capture-pane -p -t bench >&2; exit 1
}
for term in $terms; do
    rm -f "$dir/out" "$dir/done"
    environment="TERM=$term"
    [ "$term" = console ] && environment="TERM=linux HDVX_LINUX_CONSOLE=1"
    t new-session -d -s bench -x 100 -y 30 "sleep 0.5; $environment $sim --speed ${SPEED:-50}; touch $dir/done; sleep 60"
    t pipe-pane -o -t bench "cat > $dir/out"
    await "Press Space key to continue"; t send-keys -t bench Space
    await "ENTER OK  TAB Toggle"; t send-keys -t bench Enter
    await "Drive 03: None"; t send-keys -t bench Enter
    await "COMPREHENSIVE TEST"; sleep 1
    await "Yes"; t send-keys -t bench Enter
    await "You can now use"; t send-keys -t bench Enter
    await "B00052"; t send-keys -t bench Escape
    await "Are you sure you want to quit?"; t send-keys -t bench Enter
    for _ in $(seq 100); do [ -e "$dir/done" ] && break; sleep 0.1; done
    sleep 0.5
    t kill-server
    printf '%-16s %8d bytes\n' "$term" "$(wc -c < "$dir/out")"
    [ -n "${KEEP:-}" ] && cp "$dir/out" "$KEEP.$term"
done
