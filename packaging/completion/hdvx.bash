# bash completion for hdvx, hdvx-record, hdvx-sat and hdvx-sim. The file is installed
# under each program's name, so that bash-completion loads it for whichever
# is completed first; the built-in machines are asked of hdvx-sim itself.

# HDVX's own command line: S, then Q or C. $1: the HDVX words before the
# current one.
_hdvx_own_arguments()
{
    case $1 in
        0) COMPREPLY=($(compgen -W 'S' -- "$cur")) ;;
        1) [[ ${words[cword - 1]} == [Ss] ]] && COMPREPLY=($(compgen -W 'Q C' -- "$cur")) ;;
    esac
}

# HDVX's own command line, when "--" stands before the current word; false
# when it does not.
_hdvx_after_separator()
{
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _hdvx_own_arguments $((cword - i - 1))
            return 0
        fi
    done
    return 1
}

# hdvx: the leading report options, then HDVX's own command line.
_hdvx()
{
    local cur prev words cword
    _init_completion || return
    local i=1 separator=0
    while ((i < cword)); do
        case ${words[i]} in
            --report) ((i += 2)) ;;
            --report=* | --quiet) ((i++)) ;;
            --) separator=$i; ((i++)); break ;;
            *) break ;;
        esac
    done
    if [[ $prev == --report ]] && ((i > cword)); then
        _filedir
        return
    fi
    if ((i < cword)); then
        _hdvx_own_arguments $((cword - i))
    elif ((cword == 1)); then
        COMPREPLY=($(compgen -W 'S --report --quiet -h --help --version --' -- "$cur"))
    elif ((separator > 0)); then
        _hdvx_own_arguments 0
    else
        COMPREPLY=($(compgen -W 'S --report --quiet --' -- "$cur"))
    fi
}

_hdvx_sim_machines()
{
    local program=${words[0]/#\~/$HOME}
    COMPREPLY=($(compgen -W "$("$program" --list-machines 2>/dev/null | cut -d ' ' -f 1)" -- "$cur"))
    _filedir
}

_hdvx_sim()
{
    local cur prev words cword split
    _init_completion -s || return
    _hdvx_after_separator && return
    case $prev in
        --machine)
            _hdvx_sim_machines
            return
            ;;
        --key-file | --screen | --trace | --state | --report)
            _filedir
            return
            ;;
        --speed)
            COMPREPLY=($(compgen -W '1 10 100 max' -- "$cur"))
            return
            ;;
        --keys | --screen-at-command | --jobs)
            return
            ;;
    esac
    $split && return
    COMPREPLY=($(compgen -W '--machine --list-machines --keys --key-file --headless --screen
        --screen-at-command --trace --state --speed --report --quiet --each --jobs -h --help --version
        --' -- "$cur"))
}

# Whole disks and SCSI generic nodes; partitions are refused.
_hdvx_sat_devices()
{
    local device
    for device in /dev/sd* /dev/sg*; do
        [[ -b $device || -c $device ]] && [[ $device != /dev/sd*[0-9] ]] && echo "$device"
    done
}

_hdvx_sat()
{
    local cur prev words cword
    _init_completion || return
    _hdvx_after_separator && return
    case $prev in
        --report)
            _filedir
            return
            ;;
        --jobs)
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--allow-writes-to-mounted-disk --allow-writes-to-raid-or-lvm-member
            --report --quiet --each --all --jobs -h --help --version --' -- "$cur"))
    elif [[ /dev/s == "$cur"* || $cur == /dev/s[dg]* ]]; then
        COMPREPLY=($(compgen -W "$(_hdvx_sat_devices)" -- "$cur"))
    else
        _filedir
    fi
}

# hdvx-record: one source, DEVICE or an option, and how to print it.
_hdvx_record()
{
    local cur prev words cword
    _init_completion || return
    case $prev in
        --state | --raw)
            _filedir
            return
            ;;
        --machine)
            local program=${words[0]/#\~/$HOME}
            program=${program%-record}-sim
            COMPREPLY=($(compgen -W "$("$program" --list-machines 2>/dev/null | cut -d ' ' -f 1)" -- "$cur"))
            _filedir
            return
            ;;
        --position)
            COMPREPLY=($(compgen -W '0 1 2 3' -- "$cur"))
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--ports --state --machine --position --raw --json -h --help --version' -- "$cur"))
    elif [[ /dev/s == "$cur"* || $cur == /dev/s[dg]* ]]; then
        COMPREPLY=($(compgen -W "$(_hdvx_sat_devices)" -- "$cur"))
    else
        _filedir
    fi
}

complete -F _hdvx hdvx
complete -F _hdvx_record hdvx-record
complete -F _hdvx_sat hdvx-sat
complete -F _hdvx_sim hdvx-sim
