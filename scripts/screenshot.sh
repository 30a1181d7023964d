#!/usr/bin/env bash
# Makes the README's picture: the demo on the offscreen device with a fixed seed, its last
# frame written to docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target tavrune
SDL_VIDEODRIVER=offscreen ./build/tavrune -seed:11 -quitafterframe:60 -screenshot:docs/screenshot.png
