#!/bin/bash
# Each library compiles with an include root that holds only what it may use.
# This check preprocesses one include through a library's root: allowed
# headers must be found (so the roots are not simply empty), forbidden ones
# must not, so that breaking the layering stops the build.
# Usage: check_include_views.sh CXX VIEWS_ROOT
set -uo pipefail
cxx=$1
views=$(cd "$2" && pwd)

failures=0
check() {
    local view=$1 expect=$2 header=$3 found=found errors
    # From /, where no quoted include resolves beside the source.
    errors=$(cd / && printf '#include "%s"\n' "$header" |
        "$cxx" -std=c++20 -E -I "$views/$view" -x c++ - -o /dev/null 2>&1)
    if grep -qF "$header: No such file" <<<"$errors"; then
        found=missing
    elif [ -n "$errors" ]; then
        found="not preprocessed ($errors)"
    fi
    if [ "$found" != "$expect" ]; then
        echo "$view: $header is $found, should be $expect" >&2
        failures=$((failures + 1))
    fi
}

check hdvx_platform found platform/platform.h
check hdvx_platform missing ata/ata_regs.h
check hdvx_ata found ata/cata.h
check hdvx_ata missing app/chdvx.h
check hdvx_ata missing ui/keys.h
check hdvx_ui found ui/keys.h
check hdvx_ui missing app/chdvx.h
check hdvx_ident missing smart/csmart.h
check hdvx_app found app/chdvx.h
check hdvx_app missing machines/sim/sim_machine.h
check hdvx_app missing machines/linux/linux_machine.h
check hdvx_app missing consoles/headless_console.h
check hdvx_app missing launch/output_file.h
check hdvx_app missing tools/run_hdvx.h
check hdvx_sim found machines/sim/ide_channel.h
check hdvx_sim missing ata/cata.h
check hdvx_sim missing app/chdvx.h
check hdvx_sim missing consoles/cp437.h
check hdvx_sim missing ata/ata_regs.h
check hdvx_sat found machines/sim/ata_task_file.h
check hdvx_sat missing ata/ata_regs.h
check hdvx_consoles found consoles/cp437.h
check hdvx_consoles missing machines/sim/sim_machine.h
check hdvx_consoles missing ui/keys.h
check hdvx_linux missing machines/sim/sim_machine.h
check hdvx_launch missing platform/platform.h
exit $((failures > 0))
