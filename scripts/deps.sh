#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing; given
# package names, those instead.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format
          qt6-base-dev qt6-base-dev-tools libgl-dev libhidapi-dev libudev-dev
          libgtest-dev libgmock-dev xvfb xauth qemu-system-x86 busybox-static zsh fish
          libsqlite3-dev libpq-dev postgresql sqlite3)
[ $# -gt 0 ] && packages=("$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
