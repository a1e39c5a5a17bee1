#!/usr/bin/env bash
# Installs the Debian packages that Torvik's build and tests need.
# Idempotent: when every package is already there it returns at once.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-translations-l10n
  libmuparser-dev libgle3-dev libglu1-mesa-dev libgl-dev
  libeigen3-dev nlohmann-json3-dev zlib1g-dev libx11-dev libfcl-dev
  libocct-data-exchange-dev libocct-ocaf-dev libocct-modeling-algorithms-dev libocct-modeling-data-dev libocct-foundation-dev
  libfreexl-dev libgsf-1-dev libexpat1-dev libdeflate-dev libxlsxwriter-dev libsdl2-dev libzip-dev unzip
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  xvfb xauth locales-all libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra clang-format valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
