#!/usr/bin/env bash
# Installs every Debian package Tavrune needs to build, run and test, then the glTF validator
# the export tests run (from the npm registry, into tools/gltf-validate/node_modules).
# Idempotent and non-interactive: what is already present is skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libsdl2-dev libepoxy-dev libimgui-dev libfontconfig-dev libfreetype-dev fonts-liberation
  libstb-dev libgl1-mesa-dri libegl-mesa0 libegl1 libgl1
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils libx11-dev pngquant
  clang libclang-rt-14-dev python3
  libspng-dev libjpeg62-turbo-dev libtinygltf-dev nlohmann-json3-dev
)
# Any node will do for the validator; take Debian's only where none is installed.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

validator_dir="$(cd "$(dirname "$0")/.." && pwd)/tools/gltf-validate"
if [ ! -d "$validator_dir/node_modules/gltf-validator" ]; then
  echo "Installing the glTF validator into $validator_dir"
  # Without it only the validator test is skipped, so a failed download does not stop the build.
  (cd "$validator_dir" && npm ci --no-audit --no-fund) ||
    echo "The glTF validator could not be installed; its test will be skipped."
fi
