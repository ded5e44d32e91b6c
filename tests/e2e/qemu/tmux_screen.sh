# shellcheck shell=bash
# A guest's serial console as a terminal: QEMU runs inside a tmux session
# named e2e on the server TMUX_SOCKET (which the case sets), the test reads
# the pane and types into it. Sourced by the QEMU runs with interactive cases.
# A case that reads the screen some other way sets SCREEN_CAPTURE to a
# command that writes the screen's text into the file it is given.

tmux_cmd() { env -u TMUX tmux -L "$TMUX_SOCKET" "$@"; }

capture_pane() { tmux_cmd capture-pane -p -t e2e >"$1" 2>/dev/null || true; }

# Waits until the guest's screen shows the text; keeps the screen in FILE.
wait_screen() {
    local text=$1 limit=$2 file=$3 waited=0 capture=${SCREEN_CAPTURE:-capture_pane}
    while ((waited < limit * 2)); do
        "$capture" "$file"
        if grep -qF -- "$text" "$file"; then
            sleep 1
            "$capture" "$file"
            return 0
        fi
        sleep 0.5
        waited=$((waited + 1))
    done
    echo "FAIL: the screen never showed \"$text\" within $limit s; last screen ($file):"
    sed 's/^/    | /' "$file"
    return 1
}

expect_screen_line() {
    local file=$1 pattern=$2 what=$3
    grep -qE -- "$pattern" "$file" && return 0
    echo "FAIL: $what: no line matches /$pattern/ in $file:"
    sed 's/^/    | /' "$file"
    return 1
}

send_keys() { tmux_cmd send-keys -t e2e "$@"; sleep 0.3; }
