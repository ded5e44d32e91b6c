#!/bin/bash
# The system folders include each other in one direction only: no folder
# reaches back to one that includes it. CHdvx's own operations (hdvx_*.cpp)
# stand outside the order, since they belong to the application whatever
# folder keeps them.
# Usage: check_folder_cycles.sh SOURCE_ROOT FOLDER...
set -uo pipefail
root=$1
shift

edges=$(for folder in "$@"; do
    for file in "$root/$folder"/*.h "$root/$folder"/*.cpp; do
        case ${file##*/} in hdvx_*.cpp | '*.h' | '*.cpp') continue ;; esac
        sed -n 's|^#include "\([a-z_]*\)/.*"|\1|p' "$file" |
            grep -vx "$folder" | sed "s|^|$folder |"
    done
done | sort -u)

if [ -z "$edges" ]; then
    echo "no includes between the folders $*" >&2
    exit 1
fi
if ! loops=$(tsort <<<"$edges" 2>&1 >/dev/null); then
    echo "the folders include each other in a loop:" >&2
    echo "$loops" >&2
    exit 1
fi
