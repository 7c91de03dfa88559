#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# when any of them is missing. Run as root or with sudo available.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config zlib1g-dev libpng-dev
      qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
      libgtest-dev libgmock-dev libbenchmark-dev liblemon-dev
      clang libclang-rt-14-dev xvfb xauth)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
