#!/usr/bin/env bash
# Installs the packages, builds the plug-in in Release, installs the bundle
# into ~/.vst3 and loads it in hostcheck.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build "$build" --target Quorvandel_VST3 hostcheck -j "$(nproc)"

bundle=$(find "$build" -path '*/VST3/Quorvandel.vst3' -type d | head -n 1)
hostcheck=$(find "$build" -path '*hostcheck_artefacts*' -name hostcheck -type f | head -n 1)
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Quorvandel.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Quorvandel.vst3"
"$hostcheck" "$HOME/.vst3/Quorvandel.vst3" describe
