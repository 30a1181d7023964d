#!/usr/bin/env bash
# Builds the demo and runs it from the repository root, where it finds media/ and Terrain.fx.
# Extra arguments go to the demo (for example -seed:7 -width:1280 -height:720).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Cache compilations by paths relative to the checkout, so every clone shares them.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target tavrune
exec ./build/tavrune "$@"
