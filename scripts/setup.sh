#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test the
# program: the i686 mingw-w64 cross compiler, 32-bit Wine, Xvfb, CMake, Ninja,
# the GoogleTest sources, Debian's python3 with pytest, and the X11 tools the
# tests use for screenshots. Safe to run again: it installs only what is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

packages=(
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-tools
  wine wine32:i386
  xvfb xauth x11-apps imagemagick xdotool
  cmake ninja-build googletest
  python3 python3-pytest
  clang libclang-rt-14-dev
  nginx-light
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

echo "setup: all packages present"
