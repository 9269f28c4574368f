#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run headless and test.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  libirrlicht-dev libgl-dev libx11-dev libxtst-dev libxrandr-dev libxinerama-dev libgl1-mesa-dri xvfb xauth
  libsdl2-dev libsdl2-mixer-dev libvorbis-dev libfreetype-dev qt6-base-dev fonts-dejavu-core
  libserialport-dev glslang-tools pkg-config cmake g++ clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev imagemagick xdotool x11-utils xserver-xephyr socat iproute2 zlib1g-dev libexpat1-dev
  chromium  # the session report rendered headless (its test skips without)
  espeak-ng liblo-dev liblo-tools appstream desktop-file-utils dpkg-dev openbox wmctrl
  libcpp-httplib-dev libturbojpeg0-dev chromium
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
