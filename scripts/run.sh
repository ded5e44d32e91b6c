#!/usr/bin/env bash
# Builds hdvx-sim, and only what it needs, and starts it on its default
# simulated PC. Arguments go to hdvx-sim.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" --target hdvx-sim
exec "$root/build/release/tools/hdvx-sim" "$@"
