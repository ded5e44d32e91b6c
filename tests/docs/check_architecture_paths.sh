#!/bin/bash
# Fails when the code map names a file or folder the tree does not have, so
# that a rename or a removal cannot leave the map pointing at nothing.
# Usage: check_architecture_paths.sh SOURCE_ROOT [MAP]
set -euo pipefail
root=$1
map=${2:-$root/docs/architecture.md}

# A back-quoted word is a path when it has a slash or a file extension and
# no pattern or placeholder characters in it.
mapfile -t paths < <(grep -o '`[^`]*`' "$map" | tr -d '`' |
    grep -E '^[A-Za-z0-9_./-]+$' | grep -E '/|\.(h|cpp|md|sh|json|cmake|txt)$' | sort -u)

if [ ${#paths[@]} -eq 0 ]; then
    echo "no paths found in $map" >&2
    exit 1
fi
missing=0
for path in "${paths[@]}"; do
    if [ ! -e "$root/$path" ]; then
        echo "$map names $path, which does not exist" >&2
        missing=1
    fi
done
exit $missing
