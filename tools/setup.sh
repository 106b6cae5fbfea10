#!/usr/bin/env bash
# Installs the Debian packages the build needs (run as root, or with sudo).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  liblua5.4-dev lua-cjson libmsgpack-cxx-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev curl libcpp-httplib-dev libssl-dev libarchive-dev libbz2-dev nlohmann-json3-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
