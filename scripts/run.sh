#!/usr/bin/env bash
# Builds HDVX and starts it on its default simulated PC. Arguments go to hdvx-sim.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release
exec "$root/build/release/tools/hdvx-sim" "$@"
