#!/usr/bin/env bash
# HDVX installed as a user gets it: `cmake --install` into a temporary
# prefix holds every program, manual page, completion script and document;
# every page renders without a warning and names every option of its
# program; bash completes every option and every built-in machine; then the
# Debian package of the same build passes lintian, and its hdvx-sim, unpacked
# into a fresh root, runs the automatic QUICK TEST.
#
# run.sh --build DIR --cmake CMAKE --cpack CPACK
set -euo pipefail

build="" cmake="" cpack=""
while (($#)); do
    case $1 in
        --build) build=$2; shift 2 ;;
        --cmake) cmake=$2; shift 2 ;;
        --cpack) cpack=$2; shift 2 ;;
        *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

work=$(mktemp -d "${TMPDIR:-/tmp}/hdvx-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail()
{
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

programs=(hdvx hdvx-record hdvx-sat hdvx-sim)
man_pages=(man1/hdvx.1.gz man1/hdvx-record.1.gz man1/hdvx-sat.1.gz man1/hdvx-sim.1.gz
    man5/hdvx-machine.5.gz man5/hdvx-key-script.5.gz man5/hdvx-report.5.gz)

# The options a program's --help names, one a line.
help_options()
{
    "$1" --help | grep -o -E -- '(^| )--?[a-z][a-z0-9-]*' | tr -d ' ' | sort -u
}

check_install_tree()
{
    local prefix=$1 file
    local expected=(bin/hdvx bin/hdvx-record bin/hdvx-sat bin/hdvx-sim
        share/bash-completion/completions/hdvx share/bash-completion/completions/hdvx-record
        share/bash-completion/completions/hdvx-sat share/bash-completion/completions/hdvx-sim
        share/zsh/vendor-completions/_hdvx
        share/doc/hdvx/README.md share/doc/hdvx/copyright share/doc/hdvx/changelog.gz
        share/doc/hdvx/docs/machine-format.md share/doc/hdvx/docs/key-script.md
        share/doc/hdvx/docs/report-format.md share/doc/hdvx/docs/shelf-report.md
        share/doc/hdvx/docs/report.schema.json share/doc/hdvx/docs/shelf-report.schema.json
        share/doc/hdvx/docs/record.schema.json)
    for file in "${expected[@]}" "${man_pages[@]/#/share/man/}"; do
        [[ -s $prefix/$file ]] || fail "the install tree lacks $file"
    done
    for file in "${programs[@]}"; do
        [[ -x $prefix/bin/$file ]] || fail "bin/$file is not executable"
    done
    [[ ! -e $prefix/share/lintian ]] || fail "cmake --install installed lintian's overrides, which only the package needs"
}

check_man_pages()
{
    local prefix=$1 page warnings program option
    for page in "${man_pages[@]}"; do
        warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/$page" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "$page renders with warnings: $warnings"
    done
    for program in "${programs[@]}"; do
        local text
        text=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$program.1.gz" 2>/dev/null)
        # In OPTIONS, an option's entry starts a line at the text's indent:
        # "--speed FACTOR|max", "-h, --help".
        local options
        options=$(awk '/^[A-Z]/ { inside = ($0 == "OPTIONS") } inside' <<<"$text")
        for option in $(help_options "$prefix/bin/$program"); do
            grep -q -E -- "^ {7}(-[a-z], )?$option( |,|$)" <<<"$options" ||
                fail "$program(1) has no entry for the option $option in OPTIONS"
        done
        for section in SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES SAFETY; do
            grep -q "^$section" <<<"$text" || fail "$program(1) has no section $section"
        done
    done
}

# What bash completes for the words given, the last being the one completed.
complete_bash()
{
    local prefix=$1 program=$2
    shift 2
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1/share/bash-completion/completions/$2"
        shift 2
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        $(complete -p "${COMP_WORDS[0]##*/}" | sed "s/.*-F \([^ ]*\) .*/\1/") 2>/dev/null
        printf "%s\n" "${COMPREPLY[@]}"
    ' completion "$prefix" "$program" "$@"
}

check_completion()
{
    local prefix=$1 script program option machine offered
    for script in "$prefix"/share/bash-completion/completions/*; do
        bash -n "$script" || fail "$script is not valid bash"
    done
    if command -v zsh >/dev/null; then
        zsh -n "$prefix/share/zsh/vendor-completions/_hdvx" || fail "_hdvx is not valid zsh"
    fi
    if [[ ! -r /usr/share/bash-completion/bash_completion ]]; then
        fail "bash-completion is not installed (scripts/setup.sh installs it)"
        return
    fi
    for program in "${programs[@]}"; do
        offered=$(complete_bash "$prefix" "$program" "$prefix/bin/$program" -)
        for option in $(help_options "$prefix/bin/$program"); do
            grep -q -x -- "$option" <<<"$offered" || fail "bash does not complete $program $option"
        done
    done
    offered=$(complete_bash "$prefix" hdvx-sim "$prefix/bin/hdvx-sim" --machine "")
    for machine in $("$prefix/bin/hdvx-sim" --list-machines | cut -d ' ' -f 1); do
        grep -q -x -- "$machine" <<<"$offered" || fail "bash does not complete hdvx-sim --machine $machine"
    done
    offered=$(complete_bash "$prefix" hdvx-sim "$prefix/bin/hdvx-sim" --machine=bad-blocks-o)
    grep -q -x bad-blocks-outer-2 <<<"$offered" || fail "bash does not complete --machine=NAME: $offered"
    offered=$(complete_bash "$prefix" hdvx-record "$prefix/bin/hdvx-record" --state s.json --machine "")
    grep -q -x bad-blocks-outer-2 <<<"$offered" || fail "bash does not complete hdvx-record --machine NAME: $offered"
    offered=$(complete_bash "$prefix" hdvx "$prefix/bin/hdvx" --report r.json --quiet "")
    grep -q -x S <<<"$offered" || fail "bash does not complete HDVX's S after hdvx's report options: $offered"
    offered=$(complete_bash "$prefix" hdvx-sim "$prefix/bin/hdvx-sim" --speed 2 -- S "")
    [[ $offered == $'C\nQ' || $offered == $'Q\nC' ]] || fail "bash completes HDVX's S with \"$offered\", not Q and C"
}

check_package()
{
    local deb root status version
    "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; return; }
    deb=$(ls "$work"/package/hdvx_*.deb)
    if command -v lintian >/dev/null; then
        lintian --fail-on error,warning "$deb" >&2 || fail "lintian finds errors or warnings in $(basename "$deb")"
    else
        fail "lintian is not installed (scripts/setup.sh installs it)"
    fi
    dpkg-deb -f "$deb" Depends | grep -q libncursesw6 || fail "the package does not depend on libncursesw6"
    root=$work/root
    dpkg-deb -x "$deb" "$root"
    version=$(dpkg-deb -f "$deb" Version)
    [[ $("$root/usr/bin/hdvx-sim" --version | head -1) == "hdvx-sim (HDVX) $version" ]] ||
        fail "the packaged hdvx-sim does not name the package's version $version"
    [[ $("$root/usr/bin/hdvx-record" --version | head -1) == "hdvx-record (HDVX) $version" ]] ||
        fail "the packaged hdvx-record does not name the package's version $version"
    status=0
    "$root/usr/bin/hdvx-sim" -- S </dev/null >/dev/null 2>"$work/sim.err" || status=$?
    ((status == 0)) || fail "the packaged hdvx-sim -- S ended with $status: $(cat "$work/sim.err")"
}

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
check_install_tree "$work/prefix"
check_man_pages "$work/prefix"
check_completion "$work/prefix"
check_package
((failures == 0)) && echo "install tree, manual pages, completion and package: all checked"
exit $((failures > 0))
