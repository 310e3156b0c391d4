#!/usr/bin/env bash
# Builds the plug-in in Release and installs the VST3 and LV2 bundles for this user.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"

build="$root/build/release"
configure "$build" -DCMAKE_BUILD_TYPE=Release -DVELTRAXON_TESTS=OFF -DVELTRAXON_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs" --target Veltraxon_VST3 Veltraxon_LV2 Veltraxon_Standalone

artefacts="$build/Veltraxon_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Veltraxon.vst3" "$HOME/.lv2/Veltraxon.lv2"
cp -R "$artefacts/VST3/Veltraxon.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Veltraxon.lv2" "$HOME/.lv2/"

echo "Installed $HOME/.vst3/Veltraxon.vst3"
echo "Installed $HOME/.lv2/Veltraxon.lv2"
echo "Standalone: $artefacts/Standalone/Veltraxon"
