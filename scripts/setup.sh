#!/usr/bin/env bash
# Installs what building and testing HDVX needs on a Debian machine.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev nlohmann-json3-dev libncurses-dev tmux python3-jsonschema)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
