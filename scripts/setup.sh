#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Safe to run twice.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    liblilv-dev lv2-dev libsndfile1-dev
    libpng-dev
    xvfb xauth x11-utils imagemagick
    fonts-dejavu-core ccache clang-format-14 git
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
