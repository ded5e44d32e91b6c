#!/usr/bin/env bash
# Installs what building and testing HDVX needs on a Debian machine; with
# the argument "run", only what building and starting hdvx-sim needs.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev nlohmann-json3-dev libncurses-dev)
if [ "${1:-}" != run ]; then
  # The terminal tests (ncurses-term holds the terminfo entries of putty,
  # linux-basic and vt100 that they draw on) and the reports' schemas; the
  # manual pages, the package and their checks. clang-14 and its runtimes
  # build the fuzz targets; e2fsprogs and dmsetup give the loop-disk tests
  # of hdvx-sat a file system and a stacked device.
  packages+=(tmux ncurses-term python3-jsonschema pandoc gzip man-db dpkg-dev lintian bash-completion zsh
             clang-14 libclang-rt-14-dev e2fsprogs dmsetup)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
