#!/usr/bin/env bash
# Makes the README's picture of editing: the demo under Xvfb with a fixed seed seen from above
# the hills, the lab and its Brush panel open, two raised strokes and a painted one drawn with
# the mouse as a person draws them; the frame is written to docs/editing.png with its colours
# reduced (pngquant) so that the file stays small.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target tavrune send_close

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/media" "$root/Terrain.fx" "$work/"
options="-seed:11 -width:1024 -height:640 -eye:-120,50,-60 -lookat:-30,0,-10"
# Raise a ridge twice, then ground 4 (dark grass, its key) and a painted stroke; the pointer rests on
# the ground so the ring shows. F12 takes the picture before quitting, whose question about the
# unsaved edits would show on the HUD; the second Escape answers it.
(cd "$work" && env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  bash "$root/tests/support/demo_session.sh" "$root/build/tavrune" "$root/build/tests/send_close" "$options" \
  ready key:F4 key:b drag:520,300,700,330 drag:540,290,690,320 key:4 drag:470,430,660,450 \
  sleep:8 key:F12 sleep:3 key:Escape sleep:1 key:Escape)
shots=("$work"/tavrune-*.png)
pngquant --quality=70-95 --speed 1 --force --output docs/editing.png "${shots[0]}"
