#!/usr/bin/env bash
# Installs every Debian package the game, its sample data and its tests need.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  libsdl2-dev libepoxy-dev libgl-dev
  libopenal-dev libmpg123-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  liblua5.1-0-dev libode-dev libcal3d12-dev libstb-dev libimgui-dev
  libgtest-dev libbenchmark-dev
  # sample data
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra libmp3lame-dev
  # tests: a virtual display with the software renderer, and sound to a file
  xvfb xauth x11-utils x11-apps xdotool libgl1-mesa-dri libopenal1
  # fuzzing (off by default)
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
