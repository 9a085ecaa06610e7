#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the program (as root).
# Does nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config clang
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libgl-dev
    libsqlcipher-dev sqlcipher libssl-dev libsodium-dev libzstd-dev
    libbenchmark-dev libxlsxwriter-dev unzip
    libminizip-dev libfreexl-dev
    fonts-noto-cjk xvfb xauth
    desktop-file-utils appstream
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
