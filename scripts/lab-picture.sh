#!/usr/bin/env bash
# Makes the README's picture of the terrain lab: the demo under Xvfb with a fixed seed, seen
# from an overview under a low sun, the lab opened with F4 as a person opens it; the frame is
# written to docs/lab.png with its colours reduced (pngquant) so that the file stays small.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target tavrune send_close

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/media" "$root/Terrain.fx" "$work/"
options="-seed:11 -width:1024 -height:640 -eye:-120,50,-60 -lookat:-30,0,-10 -sun:160,10 -screenshot:lab.png"
(cd "$work" && env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  bash "$root/tests/support/demo_session.sh" "$root/build/tavrune" "$root/build/tests/send_close" "$options" \
  ready key:F4 sleep:2 key:Escape)
pngquant --quality=70-95 --speed 1 --force --output docs/lab.png "$work/lab.png"
