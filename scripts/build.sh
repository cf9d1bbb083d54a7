#!/usr/bin/env bash
# Builds Korvalune.vst3 and installs it into ~/.vst3; fails when no bundle was built.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$root/scripts/setup.sh" --plugin
configure_and_build "$root/build" release -DKORVALUNE_BUILD_TESTS=OFF -DKORVALUNE_BUILD_BENCHMARKS=OFF -DKORVALUNE_BUILD_TOOLS=OFF

bundle="$root/build/plugin/Korvalune_artefacts/Release/VST3/Korvalune.vst3"
if [ ! -f "$bundle/Contents/x86_64-linux/Korvalune.so" ]; then
    echo "No plug-in bundle was built: $bundle" >&2
    exit 1
fi

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Korvalune.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Korvalune.vst3"
