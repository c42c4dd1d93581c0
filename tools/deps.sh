#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Idempotent:
# quiet and quick when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    juce-modules-source
    clang libclang-rt-14-dev  # the fuzz targets: clang and its libFuzzer runtime
    python3-mido  # an independent Standard MIDI File reader and writer for the file tests
    jq  # an independent JSON reader for the writer tests
    xvfb xauth fonts-dejavu-core  # a display for the interface tests that open windows, menus or tooltips
    libx11-dev libxtst-dev  # hostcheck reads its editor window's pixels and clicks it through XTest
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
